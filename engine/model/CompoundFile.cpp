/*
 * Keeps a compound file as an in-memory tree of storages and streams and recognises the format by
 * its eight-byte signature. Actual parsing and writing are left to two functions looked up by name
 * in a separate shared library, the first time each is needed. Child lookups compare names
 * case-insensitively.
 */
#include "engine/model/CompoundFile.h"

#include "engine/model/FormFile.h"
#include "platform/core/ModuleBeside.h"

#include <glib.h>

#include <cstring>

namespace nv {

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::string Fold(std::string_view s)
{
    // Folding makes the comparison case-insensitive beyond ASCII; if GLib returns null, the name
    // is compared as given.
    gchar* folded = g_utf8_casefold(s.data(), static_cast<gssize>(s.size()));
    std::string out = folded ? folded : std::string(s);
    g_free(folded);
    return out;
}

// Reading and writing live in libnv_engine_compound.so with libgsf: a
// document with no form file or OLE item in it never loads either.
template <class Function>
Function* GsfFunction(const char* name)
{
    return reinterpret_cast<Function*>(
        ModuleFunctionBeside(reinterpret_cast<const void*>(&IsCompoundFile), "libnv_engine_compound.so", name));
}

} // namespace

const CompoundEntry* CompoundEntry::Find(std::string_view childName) const
{
    const std::string key = Fold(childName);
    // Every child is folded again on each call, and among names differing only in case the first
    // in order wins.
    for (const CompoundEntry& c : children)
        if (Fold(c.name) == key) return &c;
    return nullptr;
}

CompoundEntry* CompoundEntry::Find(std::string_view childName)
{
    return const_cast<CompoundEntry*>(static_cast<const CompoundEntry*>(this)->Find(childName));
}

CompoundEntry& CompoundEntry::AddStream(std::string childName, std::string bytes)
{
    CompoundEntry& e = children.emplace_back();
    e.name = std::move(childName);
    e.data = std::move(bytes);
    return e;
}

CompoundEntry& CompoundEntry::AddStorage(std::string childName)
{
    CompoundEntry& e = children.emplace_back();
    e.name = std::move(childName);
    e.storage = true;
    return e;
}

bool IsCompoundFile(std::string_view bytes)
{
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool ReadCompoundFile(std::string_view bytes, CompoundEntry& root, std::string* error, const CompoundLimits& limits)
{
    // The root is reset before any check, so an early failure leaves the caller an empty root
    // storage rather than an earlier tree.
    root = CompoundEntry();
    root.name = "Root Entry";
    root.storage = true;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Size and signature are checked here, so an oversized or foreign file never loads the
    // library.
    if (bytes.size() > limits.maxFileSize) return fail("file larger than allowed");
    if (!IsCompoundFile(bytes)) return fail("not a compound file");
    using Read = bool(std::string_view, CompoundEntry&, std::string*, const CompoundLimits&);
    // Resolved once per process: a missing library or symbol leaves the pointer null, and each
    // later call fails the same way.
    static Read* const read = GsfFunction<Read>("nv_ReadCompoundFile");
    if (!read) return fail("no compound-file reader (libnv_engine_compound.so)");
    return read(bytes, root, error, limits);
}

std::string WriteCompoundFile(const CompoundEntry& root)
{
    using Write = void(const CompoundEntry&, std::string&);
    static Write* const write = GsfFunction<Write>("nv_WriteCompoundFile");
    // Said to a person as the form not written, as libgsf's own failures are.
    if (!write) throw FormFileException("フォームファイルを書き出せません。", "no compound-file writer (libnv_engine_compound.so)");
    std::string out;
    write(root, out);
    return out;
}

} // namespace nv
