/*
 * Creates a folder under the system's temporary directory, makes it the current directory, and on
 * destruction restores the previous one and deletes the folder with its contents; the other
 * methods resolve names inside it.
 */
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/platform.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::random_device seed;
    std::ostringstream name;
    name << "vantor-test-" << std::hex << seed() << seed();
    fs::path folder = fs::temp_directory_path() / name.str();
    fs::create_directories(folder);
    path_ = folder.string();
    previous_ = platform::currentDirectory();
    platform::setCurrentDirectory(path_.c_str());
}

// The previous directory is restored first, so the folder is not current while it is removed;
// removal errors are ignored rather than thrown.
TempFolder::~TempFolder() {
    platform::setCurrentDirectory(previous_.c_str());
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::file(const std::string& name) const {
    return (fs::path(path_) / name).string();
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempFolder::exists(const std::string& name) const {
    return fs::exists(file(name));
}
