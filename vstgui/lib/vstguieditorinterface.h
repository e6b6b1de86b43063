// What a frame asks of the editor that owns it.
#pragma once

#include "vstgui/lib/vstguibase.h"

namespace VSTGUI {

class CFrame;

class VSTGUIEditorInterface
{
public:
    virtual ~VSTGUIEditorInterface() = default;
    // Work the editor does on the frame's timer (deferred parameter updates).
    virtual void doIdleStuff() {}
    // The host's knob mode (circular, relative circular, linear).
    virtual int32_t getKnobMode() const { return 0; }
    // Frame-level edit brackets around a parameter index; the controls bracket their
    // own edits, so these stay no-ops.
    virtual bool beginEdit(int32_t /*index*/) { return false; }
    virtual bool endEdit(int32_t /*index*/) { return false; }
    // The platform saw the window move to a screen of another scale (Windows tells a
    // DPI-aware host's windows). User-interface thread.
    virtual void onScreenScaleChanged(double /*scale*/) {}
    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};

} // namespace VSTGUI
