#include "pluginfactory.h"

#include "pluginterfaces/base/funknown.h"
#include "public.sdk/source/vst/utility/stringconvert.h"

#include <algorithm>
#include <cstring>

namespace Steinberg {

IPluginFactory* gPluginFactory = nullptr;
std::mutex gPluginFactoryLock;

namespace {

void utf8ToUtf16(const char8* in, char16* out, int32 size)
{
    VST3::StringConvert::convert(in, out, static_cast<uint32>(size));
}

// UTF-16 into a fixed UTF-8 field, cut at a character boundary.
void utf16ToUtf8(const char16* in, char8* out, int32 size)
{
    const std::string text = VST3::StringConvert::convert(in, static_cast<uint32>(size));
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// Bounded copy that always terminates (fixed-size record fields).
void copy8(char8* dst, const char8* src, size_t size)
{
    size_t n = 0;
    for (; n + 1 < size && src[n]; ++n)
        dst[n] = src[n];
    dst[n] = 0;
}

PClassInfoW toWide(const PClassInfo2& i)
{
    PClassInfoW w{};
    std::memcpy(w.cid, i.cid, sizeof(TUID));
    w.cardinality = i.cardinality;
    copy8(w.category, i.category, sizeof w.category);
    utf8ToUtf16(i.name, w.name, PClassInfo::kNameSize);
    w.classFlags = i.classFlags;
    copy8(w.subCategories, i.subCategories, sizeof w.subCategories);
    utf8ToUtf16(i.vendor, w.vendor, PClassInfoW::kVendorSize);
    utf8ToUtf16(i.version, w.version, PClassInfoW::kVersionSize);
    utf8ToUtf16(i.sdkVersion, w.sdkVersion, PClassInfoW::kVersionSize);
    return w;
}

PClassInfo2 toNarrow(const PClassInfoW& w)
{
    PClassInfo2 i{};
    std::memcpy(i.cid, w.cid, sizeof(TUID));
    i.cardinality = w.cardinality;
    copy8(i.category, w.category, sizeof i.category);
    utf16ToUtf8(w.name, i.name, PClassInfo::kNameSize);
    i.classFlags = w.classFlags;
    copy8(i.subCategories, w.subCategories, sizeof i.subCategories);
    utf16ToUtf8(w.vendor, i.vendor, PClassInfo2::kVendorSize);
    utf16ToUtf8(w.version, i.version, PClassInfo2::kVersionSize);
    utf16ToUtf8(w.sdkVersion, i.sdkVersion, PClassInfo2::kVersionSize);
    return i;
}

PClassInfo2 fromVersion1(const PClassInfo& v1)
{
    PClassInfo2 i{};
    std::memcpy(i.cid, v1.cid, sizeof(TUID));
    i.cardinality = v1.cardinality;
    copy8(i.category, v1.category, sizeof i.category);
    copy8(i.name, v1.name, sizeof i.name);
    return i;
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory()
{
    if (hostContext)
        hostContext->release();
    const std::lock_guard<std::mutex> lock(gPluginFactoryLock);
    if (gPluginFactory == this)
        gPluginFactory = nullptr;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction createFunc, void* context)
{
    if (!info || !createFunc)
        return false;
    const PClassInfo2 i = fromVersion1(*info);
    return registerClass(&i, createFunc, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc,
                                   void* context)
{
    if (!info || !createFunc)
        return false;
    classes.push_back({*info, toWide(*info), createFunc, context});
    return true;
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction createFunc,
                                   void* context)
{
    if (!info || !createFunc)
        return false;
    classes.push_back({toNarrow(*info), *info, createFunc, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const
{
    for (const ClassEntry& e : classes)
        if (FUnknownPrivate::iidEqual(e.info8.cid, cid.toTUID()))
            return true;
    return false;
}

void CPluginFactory::removeAllClasses()
{
    classes.clear();
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const
{
    if (index < 0 || static_cast<size_t>(index) >= classes.size())
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(_iid, IPluginFactory3::iid) ||
        FUnknownPrivate::iidEqual(_iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(_iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(_iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef()
{
    return FUnknownPrivate::atomicAdd(refCount, 1);
}

uint32 PLUGIN_API CPluginFactory::release()
{
    int32 left;
    {
        // The last release and clearing the module's global are one step, so that a
        // thread asking for the module's factory meanwhile either takes a reference
        // while it still lives or builds a new one.
        const std::lock_guard<std::mutex> lock(gPluginFactoryLock);
        left = FUnknownPrivate::atomicAdd(refCount, -1);
        if (left == 0 && gPluginFactory == this)
            gPluginFactory = nullptr;
    }
    if (left == 0)
    {
        delete this;
        return 0;
    }
    return static_cast<uint32>(left);
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    std::memcpy(info, &factoryInfo, sizeof(PFactoryInfo));
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* e = entryAt(index);
    if (!info)
        return kInvalidArgument;
    if (!e)
        return kInvalidArgument;
    *info = PClassInfo();
    std::memcpy(info->cid, e->info8.cid, sizeof(TUID));
    info->cardinality = e->info8.cardinality;
    copy8(info->category, e->info8.category, sizeof info->category);
    copy8(info->name, e->info8.name, sizeof info->name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* e = entryAt(index);
    if (!info || !e)
        return kInvalidArgument;
    std::memcpy(info, &e->info8, sizeof(PClassInfo2));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* e = entryAt(index);
    if (!info || !e)
        return kInvalidArgument;
    std::memcpy(info, &e->info16, sizeof(PClassInfoW));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !_iid)
        return kInvalidArgument;
    for (const ClassEntry& e : classes)
    {
        if (!FUnknownPrivate::iidEqual(e.info8.cid, cid))
            continue;
        FUnknown* instance = e.createFunc(e.context);
        if (!instance)
            return kOutOfMemory;
        // The creation function's reference is handed over through queryInterface,
        // which adds its own; the extra one is dropped here.
        const tresult result = instance->queryInterface(_iid, obj);
        instance->release();
        if (result != kResultOk)
            *obj = nullptr;
        return result;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context)
{
    // Held with a reference: on Linux the context is one way to reach the host's run loop
    // later, long after this call returned.
    if (context)
        context->addRef();
    if (hostContext)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}

} // namespace Steinberg
