/*
 * Asks the current engine's render module on every call, falling back to the default size when
 * there is no engine or module.
 */
#include "platform/render/Screen.h"

#include "platform/Engine.h"
#include "platform/render/RenderModule.h"

int Screen::width() {
    Engine* e = Engine::Current();
    RenderModule* r = e ? e->FindModule<RenderModule>() : nullptr;
    return r ? r->width() : kDefaultWidth;
}

int Screen::height() {
    Engine* e = Engine::Current();
    RenderModule* r = e ? e->FindModule<RenderModule>() : nullptr;
    return r ? r->height() : kDefaultHeight;
}
