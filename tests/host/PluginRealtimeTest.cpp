// The built VST3 module in a host process: the module is loaded and driven through the VST3
// interfaces alone, as a host's audio engine drives it, and the counting allocator and lock
// hook of the audio-thread probe are switched on around each call of the plug-in's process().
// Side chain on and off, and the routing changing between blocks (chain size, lanes, circuits,
// slot and host bypass, set through the edit controller as a host's message thread does):
// the process call allocates and frees nothing. Its only lock is the framework's callback lock
// (a recursive mutex the VST3 wrapper holds around every block, so that the message thread can
// suspend processing); it is counted apart, and no other lock may occur.

#define INIT_CLASS_IID
#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/base/funknown.cpp"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <string>
#include <vector>

#include "support/AudioThreadProbe.h"
#include "support/BuiltPaths.h"

using namespace Steinberg;

namespace
{
constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// The wrapper numbers parameters with the 31-multiplier hash of their string id, top bit clear.
Vst::ParamID vstId (const std::string& id)
{
    uint32 h = 0;
    for (unsigned char c : id)
        h = h * 31u + c;
    return h & 0x7fffffffu;
}

// Host-side parameter changes for one block: fixed storage, one point per parameter.
class ValueQueue : public Vst::IParamValueQueue
{
public:
    Vst::ParamID id = 0;
    Vst::ParamValue value = 0.0;

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
    {
        if (index != 0)
            return kResultFalse;
        offset = 0;
        v = value;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }
};

class ParameterChanges : public Vst::IParameterChanges
{
public:
    std::array<ValueQueue, 8> queues;
    int32 count = 0;

    void add (Vst::ParamID id, double value)
    {
        queues[(size_t) count].id = id;
        queues[(size_t) count].value = value;
        ++count;
    }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }
};

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// The module loaded, one instance of its audio effect created, connected and activated.
class LoadedPlugin
{
public:
    explicit LoadedPlugin (bool sidechain)
    {
        const std::string path = std::string (builtpaths::bundle) + "/Contents/x86_64-linux/KV-5R.so";
        library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
        {
            error = dlerror();
            return;
        }
        using EntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory* (*) ();
        auto entry = reinterpret_cast<EntryFunction> (dlsym (library, "ModuleEntry"));
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (library, "GetPluginFactory"));
        if (entry == nullptr || getFactory == nullptr || ! entry (library) || (factory = getFactory()) == nullptr)
        {
            error = "no module entry or factory";
            return;
        }

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::string (info.category) == kVstAudioEffectClass)
            {
                void* object = nullptr;
                if (factory->createInstance (info.cid, Vst::IComponent::iid, &object) == kResultOk)
                    component = static_cast<Vst::IComponent*> (object);
            }
        }
        if (component == nullptr || component->initialize (nullptr) != kResultOk
            || (processor = query<Vst::IAudioProcessor> (component)) == nullptr)
        {
            error = "no audio effect component";
            return;
        }

        TUID controllerId;
        void* object = nullptr;
        if (component->getControllerClassId (controllerId) == kResultOk
            && factory->createInstance (controllerId, Vst::IEditController::iid, &object) == kResultOk)
        {
            controller = static_cast<Vst::IEditController*> (object);
            controller->initialize (nullptr);
            componentPoint = query<Vst::IConnectionPoint> (component);
            controllerPoint = query<Vst::IConnectionPoint> (controller);
            if (componentPoint != nullptr && controllerPoint != nullptr)
            {
                componentPoint->connect (controllerPoint);
                controllerPoint->connect (componentPoint);
            }
        }
        if (controller == nullptr)
        {
            error = "no edit controller";
            return;
        }

        Vst::SpeakerArrangement inputs[] = { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo };
        Vst::SpeakerArrangement outputs[] = { Vst::SpeakerArr::kStereo };
        processor->setBusArrangements (inputs, 2, outputs, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 1, sidechain ? 1 : 0);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        {
            error = "set-up refused";
            return;
        }
        processor->setProcessing (true);
        ready = true;
    }

    ~LoadedPlugin()
    {
        if (ready)
        {
            processor->setProcessing (false);
            component->setActive (false);
        }
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (FUnknown* f : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint, (FUnknown*) processor })
            if (f != nullptr)
                f->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (library != nullptr)
        {
            if (auto exitModule = reinterpret_cast<bool (*)()> (dlsym (library, "ModuleExit")))
                exitModule();
            dlclose (library);
        }
    }

    // Sets a parameter from the message thread (natural value over the parameter's range).
    void set (const std::string& id, double normalised) { controller->setParamNormalized (vstId (id), normalised); }

    void* library = nullptr;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool ready = false;
    std::string error;
};

// Audio buffers and the process data of one block, built once.
struct Block
{
    std::array<std::vector<float>, 6> channels;
    std::array<float*, 2> mainIn {}, sideIn {}, mainOut {};
    std::array<Vst::AudioBusBuffers, 2> inputs {};
    Vst::AudioBusBuffers output {};
    Vst::ProcessData data;
    ParameterChanges changes;

    Block()
    {
        for (auto& c : channels)
            c.assign ((size_t) blockSize, 0.0f);
        for (int c = 0; c < 2; ++c)
        {
            mainIn[(size_t) c] = channels[(size_t) c].data();
            sideIn[(size_t) c] = channels[(size_t) c + 2].data();
            mainOut[(size_t) c] = channels[(size_t) c + 4].data();
        }
        inputs[0].numChannels = inputs[1].numChannels = output.numChannels = 2;
        inputs[0].channelBuffers32 = mainIn.data();
        inputs[1].channelBuffers32 = sideIn.data();
        output.channelBuffers32 = mainOut.data();
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inputs.data();
        data.outputs = &output;
    }

    void fill (int blockIndex)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (blockIndex * blockSize + i) / sampleRate;
            channels[0][(size_t) i] = channels[1][(size_t) i] = (float) (0.3 * std::sin (2.0 * 3.14159265358979 * 220.0 * t));
            channels[2][(size_t) i] = channels[3][(size_t) i] = (float) (0.5 * std::sin (2.0 * 3.14159265358979 * 90.0 * t));
        }
    }
};

struct Counts
{
    long calls = 0, allocations = 0, deallocations = 0, callbackLocks = 0, otherLocks = 0;
    bool recursiveCallbackLock = true;
    bool finite = true;
};

// glibc's mutex kind: the framework's critical sections are recursive mutexes.
bool isRecursive (const void* mutex)
{
    return mutex != nullptr && (static_cast<const pthread_mutex_t*> (mutex)->__data.__kind & 3) == PTHREAD_MUTEX_RECURSIVE_NP;
}

// Runs blocks, the routing changing every few blocks, and counts inside each process call.
// With automateInBlock the changes travel inside the process call, as host automation does.
Counts runWithRoutingChanges (LoadedPlugin& plugin, bool automateInBlock)
{
    struct Change
    {
        const char* id;
        double normalised;
    };
    const Change changes[] = {
        { "chainSize", 3.0 / 9.0 },
        { "slotLane_s2", 1.0 / 6.0 },
        { "slotLane_s3", 2.0 / 6.0 },
        { "circuitType", 6.0 / 8.0 },
        { "circuitType_s2", 3.0 / 8.0 },
        { "distortion_s2", 0.6 },
        { "slotBypass_s3", 1.0 },
        { "chainSize", 1.0 },
        { "bypass", 1.0 },
        { "scExternal", 1.0 },
        { "bypass", 0.0 },
        { "slotBypass_s3", 0.0 },
        { "chainSize", 5.0 / 9.0 },
        { "circuitType", 1.0 / 8.0 },
        { "slotLane_s4", 3.0 / 6.0 },
    };

    Block block;
    Counts counts;
    const void* callbackLock = nullptr;
    int blockIndex = 0;

    for (int warmUp = 0; warmUp < 8; ++warmUp, ++blockIndex)
    {
        block.fill (blockIndex);
        plugin.processor->process (block.data);
    }

    for (int round = 0; round < 2; ++round)
        for (const auto& change : changes)
        {
            block.changes.count = 0;
            if (automateInBlock)
                block.changes.add (vstId (change.id), change.normalised);
            else
                plugin.set (change.id, change.normalised);

            for (int b = 0; b < 6; ++b, ++blockIndex)
            {
                block.fill (blockIndex);
                block.data.inputParameterChanges = block.changes.count > 0 ? &block.changes : nullptr;
                {
                    AudioThreadProbe probe;
                    plugin.processor->process (block.data);
                    counts.allocations += allocations.load();
                    counts.deallocations += deallocations.load();
                    const long here = locks.load();
                    const long onFirst = lockedFirst.load() != nullptr ? locksOnFirst.load() : 0;
                    if (onFirst > 0 && callbackLock == nullptr)
                        callbackLock = lockedFirst.load();
                    if (onFirst > 0 && lockedFirst.load() == callbackLock && onFirst == 1)
                        counts.callbackLocks += 1, counts.otherLocks += here - 1;
                    else
                        counts.otherLocks += here;
                }
                block.changes.count = 0;
                ++counts.calls;
                for (int c = 4; c < 6; ++c)
                    for (float v : block.channels[(size_t) c])
                        counts.finite = counts.finite && std::isfinite (v);
            }
        }

    counts.recursiveCallbackLock = callbackLock == nullptr || isRecursive (callbackLock);
    return counts;
}
} // namespace

TEST (PluginRealtime, ProcessCallsAllocateNothingWithTheSideChainOnAndOff)
{
    for (const bool sidechain : { true, false })
    {
        LoadedPlugin plugin (sidechain);
        ASSERT_TRUE (plugin.ready) << plugin.error;

        const auto counts = runWithRoutingChanges (plugin, false);
        const auto what = std::string ("side chain ") + (sidechain ? "on" : "off");
        EXPECT_EQ (counts.allocations, 0) << what;
        EXPECT_EQ (counts.deallocations, 0) << what;
        EXPECT_EQ (counts.otherLocks, 0) << what;
        EXPECT_EQ (counts.callbackLocks, counts.calls) << what;
        EXPECT_TRUE (counts.recursiveCallbackLock) << what;
        EXPECT_TRUE (counts.finite) << what;
    }
}

// Host automation inside the process call reaches the processor's parameters on the audio
// thread: that path allocates nothing either. (The framework's parameter classes notify their
// listeners under a lock of their own for every changed value; those locks are the framework's
// and are not counted here.)
TEST (PluginRealtime, AutomationInsideTheProcessCallAllocatesNothing)
{
    LoadedPlugin plugin (true);
    ASSERT_TRUE (plugin.ready) << plugin.error;
    const auto counts = runWithRoutingChanges (plugin, true);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.deallocations, 0);
    EXPECT_TRUE (counts.finite);
}
