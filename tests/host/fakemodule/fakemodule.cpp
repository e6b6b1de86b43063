// A module built to misbehave in exactly one way, chosen by a FAKE_* definition, so the
// host's handling of each broken module can be tested on a real shared library. It
// counts what the host does to it in exported variables the tests read.
#include "public.sdk/source/main/pluginfactory.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <cstring>

using namespace Steinberg;

extern "C"
{
    SMTG_EXPORT_SYMBOL int fakeEntryCalls = 0;
    SMTG_EXPORT_SYMBOL int fakeExitCalls = 0;
    SMTG_EXPORT_SYMBOL int fakeFactoriesAlive = 0;
    SMTG_EXPORT_SYMBOL int fakeFactoriesAliveAtExit = -1;
    SMTG_EXPORT_SYMBOL int fakeObjectsAlive = 0;
    SMTG_EXPORT_SYMBOL int fakeObjectsAliveAtExit = -1;
    SMTG_EXPORT_SYMBOL int fakeInitializeCalls = 0;
    SMTG_EXPORT_SYMBOL int fakeTerminateCalls = 0;
    SMTG_EXPORT_SYMBOL char fakeHostName[128] = {};
}

namespace {

// Class IDs of the three test classes.
const FUID kCountingUID(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const FUID kFailingUID(0x55555555, 0x66666666, 0x77777777, 0x88888888);
const FUID kNullUID(0x99999999, 0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC);

// A component whose initialize answers as the class asks, counting every call.
class FakeComponent : public FObject, public IPluginBase
{
public:
    explicit FakeComponent(tresult initializeAnswer) : answer(initializeAnswer)
    {
        ++fakeObjectsAlive;
    }
    ~FakeComponent() override { --fakeObjectsAlive; }

    tresult PLUGIN_API initialize(FUnknown*) override
    {
        ++fakeInitializeCalls;
        return answer;
    }
    tresult PLUGIN_API terminate() override
    {
        ++fakeTerminateCalls;
        return kResultOk;
    }

    OBJ_METHODS(FakeComponent, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPluginBase)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    tresult answer;
};

FUnknown* createCounting(void*)
{
    return static_cast<IPluginBase*>(new FakeComponent(kResultOk));
}
FUnknown* createFailing(void*)
{
    return static_cast<IPluginBase*>(new FakeComponent(kResultFalse));
}
FUnknown* createNothing(void*)
{
    return nullptr;
}

class FakeFactory : public CPluginFactory
{
public:
    FakeFactory()
        : CPluginFactory(PFactoryInfo("Fake Vendor", "https://fake.example.org",
                                      "mailto:fake@example.org", PFactoryInfo::kUnicode))
    {
        ++fakeFactoriesAlive;
        add(kCountingUID, "Fake Counting \xC2\xB0", createCounting);
        add(kFailingUID, "Fake Failing", createFailing);
        add(kNullUID, "Fake Null", createNothing);
    }
    ~FakeFactory() override { --fakeFactoriesAlive; }

    tresult PLUGIN_API setHostContext(FUnknown* context) override
    {
        FUnknownPtr<Vst::IHostApplication> host(context);
        Vst::String128 name = {};
        if (host && host->getName(name) == kResultOk)
            UString(name, 128).toAscii(fakeHostName, sizeof fakeHostName);
        return CPluginFactory::setHostContext(context);
    }

#if defined(FAKE_V1_FACTORY)
    // A factory of the first interface version only: no class info 2 or unicode, no host context.
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = static_cast<IPluginFactory*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
#endif

private:
    void add(const FUID& cid, const char* name, CreateFunction create)
    {
        TUID tuid;
        cid.toTUID(tuid);
        const PClassInfo2 info(tuid, PClassInfo::kManyInstances, "Fake Category", name, 0,
                               "Fx|Test", "Fake Class Vendor", "2.0.0", "VST 3.7.2");
        registerClass(&info, create);
    }
};

} // namespace

#if defined(FAKE_UNRESOLVED_SYMBOL)
// Linux: never defined anywhere, so loading with immediate binding must fail. Windows:
// imported from a DLL that does not exist (ztnowhere.dll), so LoadLibrary must fail.
#if defined(_WIN32)
extern "C" __declspec(dllimport) void ztSymbolNobodyDefines();
#else
extern "C" void ztSymbolNobodyDefines();
#endif
extern "C" SMTG_EXPORT_SYMBOL void fakeCallsTheUndefined()
{
    ztSymbolNobodyDefines();
}
#endif

namespace {

bool enter()
{
    ++fakeEntryCalls;
#if defined(FAKE_ENTRY_FAILS)
    return false;
#else
    return true;
#endif
}

bool leave()
{
    ++fakeExitCalls;
    fakeFactoriesAliveAtExit = fakeFactoriesAlive;
    fakeObjectsAliveAtExit = fakeObjectsAlive;
    return true;
}

} // namespace

extern "C"
{

// Each platform's entry and exit: ModuleEntry/ModuleExit on Linux, InitDll/ExitDll on
// Windows.
#if defined(_WIN32)
#if !defined(FAKE_NO_MODULE_ENTRY)
    SMTG_EXPORT_SYMBOL bool PLUGIN_API InitDll()
    {
        return enter();
    }
#endif
    SMTG_EXPORT_SYMBOL bool PLUGIN_API ExitDll()
    {
        return leave();
    }
#else
#if !defined(FAKE_NO_MODULE_ENTRY)
    SMTG_EXPORT_SYMBOL bool ModuleEntry(void*)
    {
        return enter();
    }
#endif
    SMTG_EXPORT_SYMBOL bool ModuleExit()
    {
        return leave();
    }
#endif

#if !defined(FAKE_NO_FACTORY_EXPORT)
    SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
    {
#if defined(FAKE_NULL_FACTORY)
        return nullptr;
#else
        return new FakeFactory;
#endif
    }
#endif

} // extern "C"
