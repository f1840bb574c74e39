#pragma once

// What the processor knows of the parts built on it or beside it. The editor window and the
// controller link depend on the processor, never the reverse: the processor reaches its link
// through the ControllerLink interface below and makes both through the installed
// ProcessorServices, which also share the process-wide update checker in (the processor only
// holds a handle on it for its editors). The plug-in's assembly (plugin/PluginServices.h)
// installs the real ones before the first processor is made; a processor made while none are
// installed has no editor, no link and no update checker.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class TarnelCompressorProcessor;

namespace tnl::upd
{
class UpdateChecker;
}

// The controller link as the processor uses it: lifecycle, track information and identity.
class ControllerLink
{
public:
    virtual ~ControllerLink() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isEnabled() const noexcept = 0;
    virtual void setTrackInfo (const juce::AudioProcessor::TrackProperties& properties) = 0;
    virtual juce::String getInstanceId() const = 0;
    virtual void setInstanceId (const juce::String& id) = 0;
    virtual juce::String getLabel() const = 0;
    virtual void setLabel (const juce::String& label) = 0;
    virtual void markStateDirty() = 0;
};

struct ProcessorServices
{
    // A new editor window for the processor (owned by the caller), or null.
    juce::AudioProcessorEditor* (*makeEditor) (TarnelCompressorProcessor&) = nullptr;
    // The processor's controller link, or null.
    std::unique_ptr<ControllerLink> (*makeLink) (TarnelCompressorProcessor&) = nullptr;
    // A handle on the process-wide update checker, or null.
    std::shared_ptr<tnl::upd::UpdateChecker> (*shareUpdateChecker)() = nullptr;
};

// Installs the services every later processor uses (any thread, before processors are made).
void installProcessorServices (const ProcessorServices& services) noexcept;
// The services installed last (all null before any installation).
ProcessorServices installedProcessorServices() noexcept;
