// Compound files read and written through libgsf: a module of its own,
// loaded by the first compound file (see CompoundFile.cpp), so that libgsf
// and what it needs (GIO, libxml2, ...) come with it and not with every start.
#include "engine/model/CompoundFile.h"

#include "engine/core/EngineLog.h"
#include "engine/model/FormFile.h"
#include "platform/core/OnFailure.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cstring>
#include <mutex>

namespace nv {

namespace {

// libgsf reports damaged files through GLib's log; they belong in ours, not
// in a GLib default handler that may abort on a critical.
void LogGsfMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    // Errors and criticals are marked as errors; every other level is logged as a warning.
    const char* kind = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ? "error: " : "warning: ";
    LogLine(domain ? domain : "libgsf", std::string(kind) + (message ? message : ""));
}

void InitGsf()
{
    static std::once_flag once;
    // call_once lets several threads reach their first compound file without running gsf_init or
    // installing the handlers twice.
    std::call_once(once, [] {
        gsf_init();
        // Every level except G_LOG_LEVEL_ERROR, which GLib treats as fatal whatever handler is
        // set.
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR);
        // libgsf logs some damage without a domain of its own.
        for (const char* domain : {"libgsf:msole", "libgsf", "libgsf:zip", "libgsf:open_pkg", "libgsf:tar", static_cast<const char*>(nullptr)})
            g_log_set_handler(domain, levels, LogGsfMessage, nullptr);
    });
}

// Walks a libgsf directory into a CompoundEntry tree, counting against the limits; the limits are
// held by reference and must outlive the reader.
struct TreeReader {
    explicit TreeReader(const CompoundLimits& l) : limits(l) {}
    const CompoundLimits& limits;
    std::string error;
    // Stream sizes summed over the whole tree, not per storage.
    uint64_t total = 0;
    // Entries counted across every storage, at any depth.
    size_t entries = 0;

    bool Fail(std::string why)
    {
        // Only the first reason is kept, so the error reported is the one that stopped the walk.
        if (error.empty()) error = std::move(why);
        return false;
    }

    bool ReadStream(GsfInput* in, std::string& out)
    {
        const gsf_off_t size = gsf_input_size(in);
        if (size < 0) return Fail("stream of unknown size");
        // Added before the buffer is sized, so a stream past the total limit fails without being
        // allocated.
        total += static_cast<uint64_t>(size);
        if (total > limits.maxTotalData) return Fail("streams larger than allowed");
        out.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < out.size()) {
            // Read in pieces of at most 64 KiB: a 150000-byte stream takes 65536, 65536 and then
            // 18928 bytes.
            const size_t chunk = std::min<size_t>(out.size() - done, 1u << 16);
            if (!gsf_input_read(in, chunk, reinterpret_cast<guint8*>(out.data() + done)))
                return Fail("stream cannot be read whole");
            done += chunk;
        }
        return true;
    }

    bool ReadStorage(GsfInfile* dir, CompoundEntry& into, int depth)
    {
        // The root is depth 0 and each nested storage one more; a storage deeper than maxDepth
        // fails the whole read.
        if (depth > limits.maxDepth) return Fail("storages nested too deeply");
        guint8 clsid[16] = {};
        if (GSF_IS_INFILE_MSOLE(dir) && gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(dir), clsid)) {
            static const guint8 zero[16] = {};
            // An all-zero class id is left out, so classId stays empty and the writer sets none.
            if (std::memcmp(clsid, zero, 16) != 0) into.classId.assign(reinterpret_cast<char*>(clsid), 16);
        }
        const int n = gsf_infile_num_children(dir);
        for (int i = 0; i < n; ++i) {
            if (++entries > limits.maxEntries) return Fail("too many entries");
            const char* name = gsf_infile_name_by_index(dir, i);
            GsfInput* child = gsf_infile_child_by_index(dir, i);
            if (!child) return Fail("entry cannot be opened");
            CompoundEntry entry;
            entry.name = name ? name : "";
            // Storages answer with a child count, streams with -1.
            entry.storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
            const bool ok = entry.storage ? ReadStorage(GSF_INFILE(child), entry, depth + 1)
                                          : ReadStream(child, entry.data);
            // The child is released before `ok` is looked at, so neither branch keeps it.
            g_object_unref(child);
            if (!ok) return false;
            into.children.push_back(std::move(entry));
        }
        return true;
    }
};

// Written in memory: what fails is libgsf's, said to a person as the form.
FormFileException NotWritten(std::string detail)
{
    return FormFileException("フォームファイルを書き出せません。", std::move(detail));
}

void WriteChildren(GsfOutfile* dir, const CompoundEntry& storage)
{
    for (const CompoundEntry& child : storage.children) {
        // The last argument asks for a storage rather than a stream.
        GsfOutput* out = gsf_outfile_new_child(dir, child.name.c_str(), child.storage);
        if (!out) throw NotWritten("compound file entry not created: " + child.name);
        if (child.storage) {
            // A class id is written only when it is exactly 16 bytes long; an empty one leaves the
            // storage without one.
            if (child.classId.size() == 16)
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out),
                                               reinterpret_cast<const guint8*>(child.classId.data()));
            WriteChildren(GSF_OUTFILE(out), child);
        } else if (!child.data.empty() &&
                   !gsf_output_write(out, child.data.size(), reinterpret_cast<const guint8*>(child.data.data()))) {
            // A failed write closes and releases the child before the throw; an empty stream skips
            // the write and is created empty.
            gsf_output_close(out);
            g_object_unref(out);
            throw NotWritten("compound file stream not written: " + child.name);
        }
        gsf_output_close(out);
        g_object_unref(out);
    }
}

} // namespace

// The module's entry points, found by name by CompoundFile.cpp; the
// caller has checked the size and the signature.
extern "C" __attribute__((visibility("default"))) bool nv_ReadCompoundFile(std::string_view bytes, CompoundEntry& root,
                                                                         std::string* error, const CompoundLimits& limits)
{
    // Repeats the caller's reset and checks, so a direct call gets the same empty root and the
    // same refusals.
    root = CompoundEntry();
    root.name = "Root Entry";
    root.storage = true;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        // Clearing the children means a failure never hands back a half-read tree.
        root.children.clear();
        return false;
    };
    if (bytes.size() > limits.maxFileSize) return fail("file larger than allowed");
    if (!IsCompoundFile(bytes)) return fail("not a compound file");
    InitGsf();
    // FALSE tells libgsf not to free the buffer, which stays the caller's and must outlive the
    // read.
    GsfInput* mem = gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                         static_cast<gsf_off_t>(bytes.size()), FALSE);
    if (!mem) return fail("no memory input");
    GError* gerr = nullptr;
    GsfInfile* file = gsf_infile_msole_new(mem, &gerr);
    // Dropped at once, since the msole infile keeps its own reference to the input it reads.
    g_object_unref(mem);
    if (!file) {
        // Without a GError message, a generic reason is given.
        std::string why = gerr && gerr->message ? gerr->message : "damaged compound file";
        if (gerr) g_error_free(gerr);
        return fail(std::move(why));
    }
    TreeReader reader(limits);
    const bool ok = reader.ReadStorage(file, root, 0);
    g_object_unref(file);
    if (!ok) return fail(reader.error);
    return true;
}

extern "C" __attribute__((visibility("default"))) void nv_WriteCompoundFile(const CompoundEntry& root, std::string& out)
{
    InitGsf();
    GsfOutput* mem = gsf_output_memory_new();
    GsfOutfile* file = gsf_outfile_msole_new(mem);
    if (!file) {
        g_object_unref(mem);
        throw NotWritten("compound file not created");
    }
    if (root.classId.size() == 16)
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(file), reinterpret_cast<const guint8*>(root.classId.data()));
    {
        // Runs only if WriteChildren throws, closing and releasing both objects; the normal path
        // after the block does the same itself.
        OnFailure release([file, mem] {
            gsf_output_close(GSF_OUTPUT(file));
            g_object_unref(file);
            g_object_unref(mem);
        });
        WriteChildren(file, root);
    }
    // The compound file is only complete once closed, so the bytes are taken only after a
    // successful close.
    const bool closed = gsf_output_close(GSF_OUTPUT(file));
    g_object_unref(file);
    out.clear();
    if (closed) {
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem));
        const gsf_off_t size = gsf_output_size(mem);
        if (data && size > 0) out.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    }
    g_object_unref(mem);
    // A failed close, a null buffer or a zero size all leave `out` empty and end in the same
    // exception.
    if (out.empty()) throw NotWritten("compound file not written");
}

} // namespace nv
