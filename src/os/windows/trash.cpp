#include "os/trash.hpp"

#include "core/path_text.hpp"
#include "os/trash_record.hpp"
#include "os/windows/com_apartment.hpp"
#include "os/windows/wide.hpp"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>

namespace tws::os {

namespace {

using windows::ComPtr;

// FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR |
// FOF_NOERRORUI | FOF_WANTNUKEWARNING: recycle, without any user interface.
constexpr DWORD recycle_flags = 0x4654;

// Refuses every deletion that the shell would not send to the recycle bin (a
// volume without one, a file too large for it): the file stays where it is.
// A COM object: COM ends it through Release, never through delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class RecycleOnly final : public IFileOperationProgressSink {
public:
    RecycleOnly() = default;
    RecycleOnly(const RecycleOnly&) = delete;
    RecycleOnly& operator=(const RecycleOnly&) = delete;
    ~RecycleOnly() = default;

    bool refused = false;
    // Where the recycle bin put the item, as the shell reports it after the
    // deletion; empty where it does not (the older shell call never does).
    std::wstring recycled;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == __uuidof(IFileOperationProgressSink)) {
            *object = static_cast<IFileOperationProgressSink*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }  // lives on the caller's stack

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem* /*item*/) override {
        if ((flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) == 0) {
            refused = true;
            return E_ABORT;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT /*result*/) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD /*flags*/, IShellItem* /*item*/, HRESULT result,
                                             IShellItem* created) override {
        PWSTR path = nullptr;
        if (SUCCEEDED(result) && created != nullptr && SUCCEEDED(created->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
            recycled = path;
            ::CoTaskMemFree(path);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    std::atomic<ULONG> m_references{1};
};
#pragma GCC diagnostic pop

Error trash_error(HRESULT result, const std::string& path) {
    return error_at(Error{"the recycle bin refused it (" + std::to_string(static_cast<long>(result)) +
                          "): " + system_message(static_cast<int>(result))},
                    path);
}

// The older shell call with the same flags, where the shell offers no
// IFileOperation (wine). FOF_WANTNUKEWARNING without a window means an item
// that cannot be recycled is not deleted either; the check after the call
// makes sure of it.
HRESULT recycle_with_shell_call(const std::wstring& item_path) {
    std::wstring from = item_path;
    from.push_back(L'\0');  // a list of one, ending in two NULs
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = static_cast<FILEOP_FLAGS>(recycle_flags);
    const int code = ::SHFileOperationW(&operation);
    if (code != 0) return HRESULT_FROM_WIN32(static_cast<DWORD>(code));
    return operation.fAnyOperationsAborted ? E_ABORT : S_OK;
}

// The shell's file operation with a guard that refuses a deletion in place
// of recycling (guard.refused tells it).
HRESULT recycle_with_file_operation(const std::wstring& item_path, RecycleOnly& guard) {
    ComPtr<IFileOperation> operation;
    HRESULT result =
        ::CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, operation.out_void());
    if (FAILED(result)) return result;
    result = operation->SetOperationFlags(recycle_flags | FOFX_RECYCLEONDELETE);
    if (FAILED(result)) result = operation->SetOperationFlags(recycle_flags);
    if (FAILED(result)) return result;
    ComPtr<IShellItem> item;
    result = ::SHCreateItemFromParsingName(item_path.c_str(), nullptr, IID_IShellItem, item.out_void());
    if (FAILED(result)) return result;
    result = operation->DeleteItem(item.get(), &guard);
    if (SUCCEEDED(result)) result = operation->PerformOperations();
    BOOL aborted = FALSE;
    if (SUCCEEDED(result) && SUCCEEDED(operation->GetAnyOperationsAborted(&aborted)) && aborted) result = E_ABORT;
    return result;
}

// The shell answers success for items it passed over, so the entry must be
// gone. Wine's shell answers before the entry has left its folder (a few
// milliseconds later, longer on its first use in a process): the entry is
// looked at again for a short while before the move counts as failed.
bool entry_left(const Folder& folder, const std::string& name) {
    constexpr ULONGLONG patience_ms = 2000;
    const ULONGLONG start = ::GetTickCount64();
    FileStatus left;
    while (folder.status_of(name, left)) {
        if (::GetTickCount64() - start >= patience_ms) return false;
        ::Sleep(5);
    }
    return true;
}

}  // namespace

Status TrashedEntry::put_back(const Folder& folder, const std::string& name) {
    if (!located()) return Error{"the recycle bin does not say where the file went"};
    if (const Status back = m_files.rename_no_replace(m_name, folder, name); !back) return back;
    // The file is back: its record would now name nothing.
    remove_trash_record(m_files, m_name);
    m_name.clear();
    return Ok{};
}

Expected<TrashedEntry> move_to_trash(const Folder& folder, const std::string& name, const std::string& path) {
    // The item by its path as the folder is now; the shell's parser wants no \\?\ prefix.
    const std::wstring item_path = windows::without_long_prefix(windows::widen(folder.entry_path(name)));
    if (item_path.empty()) return error_at(Error{"its folder does not resolve"}, path);
    const windows::ComApartment apartment;
    RecycleOnly guard;
    HRESULT result = recycle_with_file_operation(item_path, guard);
    if ((result == E_NOTIMPL || result == REGDB_E_CLASSNOTREG) && !guard.refused) {
        result = recycle_with_shell_call(item_path);
    }
    if (guard.refused) return error_at(Error{"it cannot go to the recycle bin; it was left in place"}, path);
    if (FAILED(result)) return trash_error(result, path);
    if (!entry_left(folder, name)) return error_at(Error{"the recycle bin did not take it"}, path);
    TrashedEntry trashed;
    // Where the shell named the new item, it can be checked and put back.
    if (!guard.recycled.empty()) {
        FolderAndName item = split_path(windows::narrow(guard.recycled));
        if (!item.name.empty() && trashed.m_files.open(item.folder)) trashed.m_name = std::move(item.name);
    }
    return trashed;
}

std::string trash_path_text(std::string_view path) { return std::string(path); }

}  // namespace tws::os
