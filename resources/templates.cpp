// Finds a dialog template by its number.
#include "resources/resources.h"

const DialogTemplate* FindDialogTemplate(int id) {
    // The search runs in declaration order, and the first template with the id wins, so a
    // duplicate id hides the later one.
    static const DialogTemplate* const all[] = {
        &aboutDialogTemplate, &liveDialogTemplate, &generalOptionsTemplate,
        &setupDialogTemplate, &readoutDialogTemplate, &minMaxDialogTemplate,
        &detailsDialogTemplate, &graphDialogTemplate, &graphOptionsDialogTemplate,
        &menuOptionsDialogTemplate, &colorPickerTemplate,
    };
    for (const DialogTemplate* t : all) {
        if (t->id == id) return t;
    }
    // RunModalDialog turns an unknown id into -1.
    return nullptr;
}
