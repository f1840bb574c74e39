/*
 * Hands the processor layer functions that create the editor and the controller link and fetch the
 * shared update checker, so this has to run before a processor is made.
 */
#include "PluginServices.h"

#include "bridge/ControllerBridge.h"
#include "editor/TarnelCompressorEditor.h"
#include "processor/TarnelCompressorProcessor.h"
#include "update/UpdateChecker.h"

void installPluginServices() noexcept
{
    ProcessorServices services;
    services.makeEditor = [] (TarnelCompressorProcessor& p) -> juce::AudioProcessorEditor* { return new TarnelCompressorEditor (p); };
    services.makeLink = [] (TarnelCompressorProcessor& p) -> std::unique_ptr<ControllerLink> { return std::make_unique<ControllerBridge> (p); };
    services.shareUpdateChecker = tnl::upd::getSharedUpdateChecker;
    installProcessorServices (services);
}
