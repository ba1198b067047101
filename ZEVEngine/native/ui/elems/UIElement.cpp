#include "ZEVEngine/native/ui/elems/UIElement.h"

void UIElement::init() {}

void UIElement::shutdown() {}
