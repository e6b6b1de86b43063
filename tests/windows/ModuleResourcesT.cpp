// The Windows module's resources read back the way its editor reads them, by name and
// type through the module's handle: the layout description and every bitmap are the
// native bundle's files byte for byte; and the version Windows shows for the file.
#include "ztversion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::wstring kModule = fs::u8path(ZT_BUNDLE_LIBRARY).wstring();

// A file that cannot be opened gives an empty string, which the caller has to check for. Binary
// mode keeps line ends and control bytes unchanged.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModuleResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mapped as data, the module runs no DllMain and loads no imports, yet the resource
        // functions accept its handle.
        module = LoadLibraryExW(kModule.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a fatal failure in SetUp, so the handle can be null
        // here.
        if (module)
            FreeLibrary(module);
    }

    // The resource's bytes, or nullopt-like empty with found = false.
    bool resource(const wchar_t* name, const wchar_t* type, std::string& bytes) const
    {
        // `bytes` is left as it was when the lookup fails.
        HRSRC info = FindResourceW(module, name, type);
        if (!info)
            return false;
        HGLOBAL loaded = LoadResource(module, info);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        if (!data)
            return false;
        // The locked pointer refers to the mapped module and is valid only until FreeLibrary, so
        // the bytes are copied. The size is passed explicitly because PNG data contains zero
        // bytes.
        bytes.assign(static_cast<const char*>(data), SizeofResource(module, info));
        return true;
    }

    HMODULE module = nullptr;
};

TEST_F(ModuleResources, LayoutAndBitmapsAreTheNativeBundlesFiles)
{
    struct Expected
    {
        const wchar_t* name;
        const wchar_t* type;
        const char* file;
    };
    // Only the resources listed here are compared, so a new bitmap needs its own row.
    const Expected expected[] = {
        {L"ZTSYNTH.UIDESC", L"DATA", "ztSynth.uidesc"},
        {L"BACKGROUND.PNG", L"PNG", "background.png"},
        {L"GROUPFRAME.PNG", L"PNG", "groupframe.png"},
        {L"ONOFF.PNG", L"PNG", "onoff.png"},
        {L"ORANGEKNOB.PNG", L"PNG", "orangeKnob.png"},
        {L"RADIO.PNG", L"PNG", "radio.png"},
        {L"SILVERKNOB.PNG", L"PNG", "silverKnob.png"},
        {L"VUOFF.PNG", L"PNG", "vuOff.png"},
        {L"VUON.PNG", L"PNG", "vuOn.png"},
        {L"WAVES.PNG", L"PNG", "waves.png"},
        {L"YELLOWKNOB.PNG", L"PNG", "yellowKnob.png"},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.file);
        std::string bytes;
        ASSERT_TRUE(resource(e.name, e.type, bytes));
        const std::string file = fileBytes(fs::u8path(ZT_NATIVE_RESOURCES_DIR) / e.file);
        // Without this check an unreadable file would count as equal to an empty resource.
        ASSERT_FALSE(file.empty());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message, which
        // gives the two sizes instead.
        EXPECT_TRUE(bytes == file) << bytes.size() << " bytes against the file's " << file.size();
    }
    // Names and types are found whatever their case, as Windows promises.
    std::string bytes;
    EXPECT_TRUE(resource(L"ztSynth.uidesc", L"data", bytes));
    // The type is part of the key: the same name stored under DATA is not found under PNG.
    EXPECT_FALSE(resource(L"ZTSYNTH.UIDESC", L"PNG", bytes));
}

// Looks `name` up in the block's 040904B0 string table only; a missing entry gives an empty
// string. The value points into `block` and ends with a zero, so it is copied out.
std::wstring versionString(const std::vector<char>& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return L"";
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(ModuleVersion, FileVersionIsTheClassesVersionWithTheMakersNames)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(kModule.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(kModule.c_str(), 0, size, block.data()));

    // `fixed` will point into `block`, which therefore has to outlive it.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const DWORD high = DWORD(zt::kVersionMajor) << 16 | DWORD(zt::kVersionMinor);
    const DWORD low = DWORD(zt::kVersionPatch) << 16 | DWORD(zt::kVersionBuild);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);

    const std::string classVersion = zt::kClassVersion;
    // Widens char by char, which is right only while the version is plain ASCII.
    const std::wstring version(classVersion.begin(), classVersion.end());
    EXPECT_EQ(versionString(block, L"FileVersion"), version);
    EXPECT_EQ(versionString(block, L"ProductVersion"), version);
    EXPECT_EQ(versionString(block, L"CompanyName"), L"Ventrik");
    EXPECT_EQ(versionString(block, L"ProductName"), L"ZT Analog Synthesizer");
}

} // namespace
