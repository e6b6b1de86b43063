// The platform-independent half of module hosting: factory and class records as values,
// and asking a factory through the newest interface it has.
#include "module.h"

#include <codecvt>
#include <cstring>
#include <locale>

namespace VST3 {
namespace Hosting {

using namespace Steinberg;

namespace {

// A module's fixed-size text fields need not be terminated: read at most size units.
std::string fromFixed(const char8* text, size_t size)
{
    size_t n = 0;
    while (n < size && text[n])
        ++n;
    return std::string(text, n);
}

std::string fromFixed(const char16* text, size_t size)
{
    size_t n = 0;
    while (n < size && text[n])
        ++n;
    // Broken UTF-16 (a lone surrogate) becomes U+FFFD instead of an exception: a
    // module's bad text must not take the host down.
    std::wstring_convert<std::codecvt_utf8_utf16<char16_t>, char16_t> convert("\xEF\xBF\xBD");
    const auto* begin = reinterpret_cast<const char16_t*>(text);
    return convert.to_bytes(begin, begin + n);
}

template <size_t N>
std::string fromFixed(const char8 (&text)[N])
{
    return fromFixed(text, N);
}

template <size_t N>
std::string fromFixed(const char16 (&text)[N])
{
    return fromFixed(text, N);
}

} // namespace

FactoryInfo::FactoryInfo(const PFactoryInfo& i) noexcept : info(i) {}

std::string FactoryInfo::vendor() const
{
    return fromFixed(info.vendor);
}
std::string FactoryInfo::url() const
{
    return fromFixed(info.url);
}
std::string FactoryInfo::email() const
{
    return fromFixed(info.email);
}

bool FactoryInfo::classesDiscardable() const noexcept
{
    return (info.flags & PFactoryInfo::kClassesDiscardable) != 0;
}

bool FactoryInfo::licenseCheck() const noexcept
{
    return (info.flags & PFactoryInfo::kLicenseCheck) != 0;
}

bool FactoryInfo::componentNonDiscardable() const noexcept
{
    return (info.flags & PFactoryInfo::kComponentNonDiscardable) != 0;
}

bool FactoryInfo::unicode() const noexcept
{
    return (info.flags & PFactoryInfo::kUnicode) != 0;
}

ClassInfo::ClassInfo(const PClassInfo& info)
{
    data.classID = UID::fromTUID(info.cid);
    data.cardinality = info.cardinality;
    data.category = fromFixed(info.category);
    data.name = fromFixed(info.name);
}

template <typename Info>
void ClassInfo::takeVersion2Fields(const Info& info)
{
    data.classID = UID::fromTUID(info.cid);
    data.cardinality = info.cardinality;
    data.category = fromFixed(info.category);
    data.name = fromFixed(info.name);
    data.vendor = fromFixed(info.vendor);
    data.version = fromFixed(info.version);
    data.sdkVersion = fromFixed(info.sdkVersion);
    parseSubCategories(fromFixed(info.subCategories));
    data.classFlags = info.classFlags;
}

ClassInfo::ClassInfo(const PClassInfo2& info)
{
    takeVersion2Fields(info);
}

ClassInfo::ClassInfo(const PClassInfoW& info)
{
    takeVersion2Fields(info);
}

void ClassInfo::parseSubCategories(const std::string& text)
{
    data.subCategories.clear();
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('|', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            data.subCategories.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string ClassInfo::subCategoriesString() const
{
    std::string text;
    for (const std::string& s : data.subCategories)
    {
        if (!text.empty())
            text += '|';
        text += s;
    }
    return text;
}

PluginFactory::PluginFactory(const PluginFactoryPtr& f) noexcept : factory(f) {}

tresult PluginFactory::setHostContext(FUnknown* context) const noexcept
{
    if (!factory)
        return kNoInterface;
    FUnknownPtr<IPluginFactory3> factory3(factory);
    if (!factory3)
        return kNoInterface;
    return factory3->setHostContext(context);
}

FactoryInfo PluginFactory::info() const noexcept
{
    PFactoryInfo info{};
    if (!factory || factory->getFactoryInfo(&info) != kResultOk)
        return FactoryInfo();
    return FactoryInfo(info);
}

uint32_t PluginFactory::classCount() const noexcept
{
    if (!factory)
        return 0;
    const int32 count = factory->countClasses();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

PluginFactory::ClassInfos PluginFactory::classInfos() const
{
    ClassInfos infos;
    if (!factory)
        return infos;
    FUnknownPtr<IPluginFactory3> factory3(factory);
    FUnknownPtr<IPluginFactory2> factory2(factory);
    const uint32_t count = classCount();
    infos.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto index = static_cast<int32>(i);
        // The richest record the factory gives for this class; a factory that fails the
        // newer call for one class may still answer the older one.
        PClassInfoW infoW{};
        if (factory3 && factory3->getClassInfoUnicode(index, &infoW) == kResultOk)
        {
            infos.emplace_back(infoW);
            continue;
        }
        PClassInfo2 info2{};
        if (factory2 && factory2->getClassInfo2(index, &info2) == kResultOk)
        {
            infos.emplace_back(info2);
            continue;
        }
        PClassInfo info1{};
        if (factory->getClassInfo(index, &info1) == kResultOk)
            infos.emplace_back(info1);
    }
    // A class without a vendor of its own is the factory's, as hosts present it and as
    // the moduleinfo.json check expects.
    const std::string factoryVendor = info().vendor();
    for (ClassInfo& classInfo : infos)
        if (classInfo.vendor().empty())
            classInfo.get().vendor = factoryVendor;
    return infos;
}

} // namespace Hosting
} // namespace VST3
