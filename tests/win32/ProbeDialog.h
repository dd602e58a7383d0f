// A dialog of the layer over any res/ template that records what reaches it.
// Free of the layer's Windows-like names, so the checks can use <windows.h>.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProbeRun {
    int templateId = 0;
    bool toolTips = false;
    bool focusFirstTabStop = true;
    // In OnInitDialog after the base, with the dialog's window.
    std::function<void(void* dialog)> onInit;
    // Once the modal loop runs and the dialog is on the screen.
    std::function<void(void* dialog)> onShown;
    // Painted and dragged while minimised (0: the platform's own).
    int icon = 0;
    // "click <id> <check state>", "tip <id>", "sys <command>", "ok", "cancel",
    // and with an icon "paint icon", "paint default".
    std::vector<std::string> calls;
};

// Runs the dialog modally; the result of DoModal.
long long RunProbe(ProbeRun& run);
