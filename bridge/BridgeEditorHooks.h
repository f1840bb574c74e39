#pragma once

// What the controller bridge asks of the plug-in's open editor. The editor implements this
// interface; the bridge finds it through the processor's active editor and does without it when
// the editor does not implement it.

namespace brovane
{
class BridgeEditorHooks
{
public:
    virtual ~BridgeEditorHooks() = default;

    /** True while the editor's separate mixer window exists and is visible. */
    virtual bool isMixerWindowShowing() const = 0;

    /** Opens (true) or closes (false) the separate mixer window. */
    virtual void showMixerWindow (bool shouldShow) = 0;
};
} // namespace brovane
