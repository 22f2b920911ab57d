// The parameter layer sits below the toolkit, the hardware and the screens, so it reaches them
// through hooks; the program binds them to the real services at start-up.
#pragma once

void BindParameterLayerServices();
