// Fuzz target of the viewer's three readers: the first byte picks the list file, the scene file
// or the formals text (with its language and strictness), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/mlParseFormals.h"
#include "viewer/mlProgramList.h"
#include "viewer/mlScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::istringstream text(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::ostringstream messages;
    switch (data[0] % 3) {
        case 0: {
            ProgramList list;
            ReadProgramList(text, list, nullptr);
            break;
        }
        case 1: {
            Scene scene;
            scene.m_nLanguage = (data[0] / 3) % 3;
            // Includes look in a folder that does not exist, so the runs stay independent of the
            // files around them.
            ReadScene(scene, text, "/nonexistent-scene-folder/", messages);
            scene.MaterialNames();
            scene.CommonNames();
            break;
        }
        default: {
            GlobalLightParameters().clear();
            std::vector<FormalEntry> fragment, vertex;
            TextureNames textures;
            InterpolantMap map;
            ParseFormals("m", text, {"Ka"}, fragment, vertex, textures, map, (data[0] / 3) % 3,
                         (data[0] & 0x80) != 0, messages);
            for (const FormalEntry& entry : fragment) {
                int row = 0, first = 0, second = 0;
                std::string base;
                isArrayElement(entry.name, row, base);
                LightSuffixNumbers(entry.name, first, second);
                StripLightSuffix(entry.name);
                PassTextureRef(entry.name, first, second);
                ImagerIndex(entry.name);
                InterpolantCode(entry.name);
            }
            break;
        }
    }
    return 0;
}
