// The list a renderer keeps of one kind of resource: the number of entries in use and the array
// that holds them. Lookups walk the entries in use in definition order and give the first whose
// name equals the one asked for without regard to case.
//
// A resource list owns its resources: DeleteAll deletes every one it ever held. ReleaseAll gives
// back what a resource holds of the graphics API and unlists it (the count drops to 0) while the
// object itself stays, to be deleted by DeleteAll. A statement list (functions, materials) owns
// nothing: its entries are the parse tree's.
#pragma once

#include <type_traits>

#include "foundation/grow_array.h"
#include "foundation/string_helpers.h"
#include "script/expression.h"
#include "targets/resource_name.h"

namespace resource_list_detail {

template <typename T, typename = void>
struct HasOrigin : std::false_type {};
template <typename T>
struct HasOrigin<T, std::void_t<decltype(&T::origin)>> : std::true_type {};

}  // namespace resource_list_detail

// A resource keeps its name and definition statement itself or in its origin record.
template <typename T>
const char* resourceNameOf(const T& resource) {
    if constexpr (resource_list_detail::HasOrigin<T>::value)
        return resource.origin.name.text;
    else
        return resource.name.text;
}
template <typename T>
CStatement* resourceDefinitionOf(const T& resource) {
    if constexpr (resource_list_detail::HasOrigin<T>::value)
        return resource.origin.definition;
    else
        return resource.definition;
}

template <typename T>
class ResourceList {
public:
    ResourceList() = default;
    ~ResourceList() { DeleteAll(); }
    ResourceList(const ResourceList&) = delete;
    ResourceList& operator=(const ResourceList&) = delete;

    int count = 0;  // entries in use; the array may hold unlisted ones past it
    GrowArray<T*> entries;

    T* operator[](int index) const { return entries.data[index]; }

    // The first entry in use whose name matches; null for a null name or no match.
    T* Find(const char* name) const {
        if (name == nullptr)
            return nullptr;
        for (int i = 0; i < count; ++i)
            if (entries.data[i] && equalsIgnoringCase(resourceNameOf(*entries.data[i]), name))
                return entries.data[i];
        return nullptr;
    }

    // Lists the resource after the entries in use and takes it over; when the list cannot grow
    // the resource is deleted and false returned. An unlisted resource in its slot is deleted.
    bool Append(T* resource) {
        // A slot the array grows by holds nothing yet; one below its count may hold an unlisted
        // one.
        const bool reused = unsigned(count) < entries.count;
        T** slot = entries.At(count);
        if (slot == nullptr) {
            delete resource;
            return false;
        }
        if (reused && *slot != resource)
            delete *slot;
        *slot = resource;
        ++count;
        return true;
    }

    // Puts the replacement in the listed place of old and gives old back to the caller to
    // delete; false (nothing changed) when old is not listed.
    bool Replace(T* old, T* replacement) {
        for (int i = 0; i < count; ++i)
            if (entries.data[i] == old) {
                entries.data[i] = replacement;
                return true;
            }
        return false;
    }

    // Calls release(resource) on every entry in use, then unlists them all.
    template <typename Release>
    void ReleaseAll(Release release) {
        for (int i = 0; i < count; ++i)
            if (entries.data[i])
                release(*entries.data[i]);
        count = 0;
    }

    // Deletes every resource the list holds, listed or not, and empties it.
    void DeleteAll() {
        for (unsigned i = 0; i < entries.count; ++i) {
            delete entries.data[i];
            entries.data[i] = nullptr;
        }
        count = 0;
    }
};

// Top-level statements a renderer keeps by name (FUNCTION, MATERIAL): parameter 0 is the name.
class StatementList {
public:
    int count = 0;
    GrowArray<CStatement*> entries;

    CStatement* operator[](int index) const { return entries.data[index]; }

    CStatement* Find(const char* name) const {
        if (name == nullptr)
            return nullptr;
        for (int i = 0; i < count; ++i)
            if (equalsIgnoringCase(GetParamText(entries.data[i], 0), name))
                return entries.data[i];
        return nullptr;
    }
    bool Append(CStatement* statement) {
        CStatement** slot = entries.At(count);
        if (slot == nullptr)
            return false;
        *slot = statement;
        ++count;
        return true;
    }
    void Clear() { count = 0; }
};
