#pragma once

// Throughout the program a wheel turned over a combo box whose list is closed,
// or over a slider or a spin box that has no keyboard focus, scrolls the page
// under it and changes nothing: scrolling down a form must never change a
// setting on its way. Such a control takes the focus by a click or by Tab,
// never by the wheel; a focused slider or spin box answers the wheel as usual.
// Scroll bars keep their wheel. Installs the one filter on the application
// that does this; calling it again does nothing.
void guardControlsFromWheel();
