/*
 * Turns form-file bytes into a form and back. A file is either a bare form archive or a compound
 * file whose contents stream holds the archive and whose sibling storages hold embedded OLE items'
 * data. On load each item gets its storage as bytes of its own; on save those bytes become
 * storages again beside the contents.
 */
#include "engine/model/FormFile.h"

#include "engine/core/EngineLog.h"
#include "engine/model/TvOle.h"
#include "platform/core/Cp932.h"

namespace nv {

namespace {

template <class F>
void ForEachItem(TvFedObject& form, F fn)
{
    // Only TvOle objects that have an item are passed on; all other objects are skipped.
    form.ForEachObjectMutable([&](TvObject& obj, TvLayer&) {
        if (auto* ole = dynamic_cast<TvOle*>(&obj))
            if (TvOleItem* item = ole->GetItem()) fn(*item);
    });
}

void AttachContainerStorages(TvFedObject& form, const CompoundEntry& root)
{
    ForEachItem(form, [&](TvOleItem& item) {
        // An item already holding storage bytes keeps them; only empty ones are filled from the
        // file.
        if (!item.m_storage.empty()) return;
        const CompoundEntry* storage = root.Find(item.ContainerStorageName());
        if (!storage || !storage->storage) return;
        try {
            // The storage subtree is re-serialised as a compound file of its own, so the item
            // carries it as plain bytes.
            item.m_storage = WriteCompoundFile(*storage);
        } catch (const std::exception& e) {
            // Told when the form is saved, which is then refused; logged
            // here, where the storage was lost.
            item.m_storage.clear();
            // Recorded on the item so that RefuseLostStorages stops any later save of this form.
            item.m_strStorageLost = LogText(e);
            LogLine("FormFile", "OLE オブジェクト " + std::to_string(item.m_dwItemNumber) + " のデータを読み込めません (詳細: " +
                                    item.m_strStorageLost + ")");
        }
    });
}

// An item that lost its storage on the way in would lose it in the file
// too: the form is refused rather than saved short of it.
void RefuseLostStorages(const TvFedObject& form)
{
    form.ForEachObject([](const TvObject& obj) {
        const auto* ole = dynamic_cast<const TvOle*>(&obj);
        const TvOleItem* item = ole ? ole->GetItem() : nullptr;
        // The first such item found ends the walk with the exception.
        if (!item || item->m_strStorageLost.empty()) return;
        throw FormFileException("OLE オブジェクトのデータを読み込めなかったため、フォームを保存できません。",
                                "OLE item " + std::to_string(item->m_dwItemNumber)
                                    + " without its storage: " + item->m_strStorageLost);
    });
}

} // namespace

std::string FormFileException::GetErrorMessage() const { return Utf8ToCp932Lossy(m_strMessage); }

std::unique_ptr<TvFedObject> LoadFormFile(std::string_view bytes, const CompoundLimits& limits)
{
    // Empty input is reported as an archive end-of-file, before size or signature are looked at.
    if (bytes.empty()) throw CArchiveException(CArchiveException::endOfFile);
    if (bytes.size() > limits.maxFileSize) throw FormFileException("フォームファイルが大きすぎます。", "form file larger than allowed");
    std::unique_ptr<TvFedObject> form;
    CompoundEntry root;
    const bool compound = IsCompoundFile(bytes);
    if (compound) {
        std::string why;
        if (!ReadCompoundFile(bytes, root, &why, limits)) throw FormFileException("フォームファイルが壊れています。", "damaged form file: " + why);
        const CompoundEntry* contents = root.Find(kFormContentsStream);
        // A contents entry that is a storage rather than a stream counts as missing.
        if (!contents || contents->storage) throw FormFileException("フォームファイルにフォームの内容がありません。", "form file without contents");
        form = LoadFormArchive(contents->data);
    } else {
        form = LoadFormArchive(bytes);
    }
    if (!form) throw FormFileException("フォームファイルにフォームがありません。", "form file without a form");
    // Storages can only be attached once the archive has produced the items that name them.
    if (compound) AttachContainerStorages(*form, root);
    // Automatic links would be brought up to date here; no server runs, so
    // the cached pictures stay.
    ForEachItem(*form, [](TvOleItem& item) { item.UpdateLink(false, 0); });
    return form;
}

CompoundEntry MakeFormFileTree(const TvFedObject& form, const FormFileOptions& options)
{
    RefuseLostStorages(form);
    CompoundEntry root;
    root.name = "Root Entry";
    root.storage = true;
    if (!options.itemsInContainer) {
        root.AddStream(options.contentsName, StoreFormArchive(form));
        return root;
    }
    // A copy through the archive keeps the items, which Clone drops.
    std::unique_ptr<TvFedObject> copy = LoadFormArchive(StoreFormArchive(form));
    std::vector<CompoundEntry> storages;
    ForEachItem(*copy, [&](TvOleItem& item) {
        if (item.m_storage.empty()) return;
        CompoundEntry storage;
        if (ReadCompoundFile(item.m_storage, storage)) {
            storage.name = item.ContainerStorageName();
            storages.push_back(std::move(storage));
        }
        // Cleared so that the contents stream does not carry each storage a second time beside its
        // container entry.
        item.m_storage.clear();
    });
    root.AddStream(options.contentsName, StoreFormArchive(*copy));
    // The contents stream comes first among the root's children, then one storage per item in
    // visiting order.
    for (CompoundEntry& s : storages) root.children.push_back(std::move(s));
    return root;
}

std::string StoreFormFile(const TvFedObject& form, const FormFileOptions& options)
{
    if (options.plainArchive) {
        // Checked here too, because this path never reaches MakeFormFileTree.
        RefuseLostStorages(form);
        return StoreFormArchive(form);
    }
    return WriteCompoundFile(MakeFormFileTree(form, options));
}

} // namespace nv
