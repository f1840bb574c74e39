#pragma once

// The editor's controls without the editor, on the real processor: every knob, trim, key and
// selector the wiring touches, an EditorControls view of them whose "mouse down" answer the
// test sets, and a recorder of the change gestures and writes of every parameter.

#include "editor/EditorControls.h"
#include "editor/SlotBindings.h"
#include "processor/ParameterIds.h"
#include "processor/TarnelCompressorProcessor.h"
#include "tests/support/ParameterAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>
#include <vector>

namespace wiringtest
{
// Every begin, value and end on the processor's parameters, by id, in order.
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        char kind; // 'b' begin, 'v' value, 'e' end
        juce::String id;
        float value;
    };

    explicit GestureRecorder (TarnelCompressorProcessor& p)
        : processor (p)
    {
        for (auto* param : p.getParameters())
            param->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    std::vector<Event> events;

    void clear() { events.clear(); }

    // "b:threshold", "e:threshold_s3", ... for the gesture events only.
    std::vector<juce::String> gestures() const
    {
        std::vector<juce::String> result;
        for (auto& e : events)
            if (e.kind != 'v')
                result.push_back (juce::String::charToString ((juce::juce_wchar) e.kind) + ":" + e.id);
        return result;
    }

    std::vector<Event> of (const juce::String& id) const
    {
        std::vector<Event> result;
        for (auto& e : events)
            if (e.id == id)
                result.push_back (e);
        return result;
    }

    // Every begin has exactly one end after it, per id, and no end comes without a begin.
    bool balanced() const
    {
        std::map<juce::String, int> open;
        for (auto& e : events)
        {
            if (e.kind == 'b' && ++open[e.id] > 1)
                return false;
            if (e.kind == 'e' && --open[e.id] < 0)
                return false;
        }
        for (auto& [id, n] : open)
            if (n != 0)
                return false;
        return true;
    }

    // Whether a value write of id happened while a gesture on it was open.
    bool writesInsideGestures (const juce::String& id) const
    {
        bool open = false, any = false;
        for (auto& e : events)
        {
            if (e.id != id)
                continue;
            if (e.kind == 'b')
                open = true;
            else if (e.kind == 'e')
                open = false;
            else if (! open)
                return false;
            else
                any = true;
        }
        return any;
    }

private:
    juce::String idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return p->getParameterID();
        return {};
    }

    void parameterValueChanged (int index, float value) override { events.push_back ({ 'v', idOf (index), value }); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ({ starting ? 'b' : 'e', idOf (index), 0.0f }); }

    TarnelCompressorProcessor& processor;
};

struct Controls
{
    explicit Controls (juce::AudioProcessorValueTreeState& tree)
        : stereoFourWay (tree, "stereoMode", { "Dual Mono", "Linked L/R", "Dual M/S", "Linked M/S" }, "Stereo Mode")
        , stereoTwoWay (tree, "stereoMode", { "Link", "Dual" }, "Stereo Mode", { 1.0f / 3.0f, 0.0f })
        , audioMode (tree, "el8Audio", { "Off", "Dist 2", "Dist 3" }, "Audio Mode")
    {
        for (auto* b : { &link, &autoGain, &autoRelease, &outComp, &comp, &limit, &allIn, &scInt, &scExt, &scListen, &scOff })
            b->setClickingTogglesState (true);
        link.setToggleState (true, juce::dontSendNotification);
        view.mouseDownTest = [this] (const juce::Slider& s) { return held.count (&s) > 0; };
    }

    LabeledKnob threshold { "THRESHOLD", " dB" }, ratio { "RATIO", ":1" }, makeup { "MAKE UP", " dB" }, knee { "KNEE", "" },
        attack { "ATTACK", " ms" }, release { "RELEASE", " ms" }, character { "CHARACTER", "%" }, mix { "MIX", "%" },
        input { "INPUT GAIN", " dB" }, output { "OUTPUT GAIN", " dB" }, scHpf { "SC HPF", " Hz" }, scLpf { "SC LPF", " Hz" },
        timeConstant { "TIME CONSTANT", "" }, arSelect { "", "" }, thresholdB { "THRESHOLD", " dB" },
        timeConstantB { "TIME CONSTANT", "" }, makeupB { "MAKE UP", " dB" };
    ScrewTrim dcTrim, dcTrimB;
    juce::TextButton link { "LINK" }, autoGain { "AUTO" }, autoRelease { "AUTO" }, outComp { "-MAKEUP" }, comp { "COMP" },
        limit { "LIMIT" }, allIn { "ALL IN" }, scInt { "INT" }, scExt { "EXT" }, scListen { "LISTEN" }, scOff { "OFF" };
    StepSelector stereoFourWay, stereoTwoWay, audioMode;
    juce::Component ratioBlock;

    // The editor's binding state.
    int wiredSlot = -1;
    bool rewiring = false, outputGestureOpen = false;
    brovane::wiring::BindingState state { wiredSlot, rewiring, outputGestureOpen };

    // The sliders a mouse button is down on.
    std::set<const juce::Slider*> held;

    brovane::wiring::EditorControls view {
        threshold, ratio, makeup, knee, attack, release, character, mix, input, output, scHpf, scLpf, timeConstant, arSelect, thresholdB, timeConstantB, makeupB, dcTrim, dcTrimB, link, autoGain, autoRelease, outComp, comp, limit, allIn, scInt, scExt, scListen, scOff, &stereoFourWay, &stereoTwoWay, &audioMode, ratioBlock, {}
    };
};

inline juce::RangedAudioParameter& param (TarnelCompressorProcessor& p, const juce::String& id)
{
    return paramtest::parameter (p, id);
}

using paramtest::setPlain;

inline float plain (TarnelCompressorProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}
} // namespace wiringtest
