#include "session/vst3folders.h"

#include "core/wintext.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace zthost {

namespace {

// The known folder with a sub-folder, or "" when this system has no such folder (a
// service account without documents, say).
std::string knownFolder(REFKNOWNFOLDERID id, const std::wstring& subFolder)
{
    wchar_t* path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? path : L"";
    CoTaskMemFree(path);
    if (folder.empty())
        return {};
    return utf8FromWide(folder + L"\\" + subFolder);
}

std::vector<std::string> existingNames(std::initializer_list<std::string> folders)
{
    std::vector<std::string> named;
    for (const std::string& folder : folders)
        if (!folder.empty())
            named.push_back(folder);
    return named;
}

} // namespace

std::vector<std::string> vst3BundleFolders()
{
    // %LOCALAPPDATA%\Programs\Common\VST3 for the user, then C:\Program Files\Common Files\VST3.
    return existingNames({knownFolder(FOLDERID_UserProgramFilesCommon, L"VST3"),
                          knownFolder(FOLDERID_ProgramFilesCommon, L"VST3")});
}

std::vector<std::string> vst3PresetFolders()
{
    // The user's own presets in Documents (redirected or not), the user's factory presets
    // in %APPDATA%, the machine's in %ProgramData%.
    return existingNames({knownFolder(FOLDERID_Documents, L"VST3 Presets"),
                          knownFolder(FOLDERID_RoamingAppData, L"VST3 Presets"),
                          knownFolder(FOLDERID_ProgramData, L"VST3 Presets")});
}

} // namespace zthost
