/*
 * Describes an image and computes the part of its rectangle that is filled.
 */
#include "platform/ui/UiImage.h"

#include "platform/TypeRegistry.h"

SUNDOWN_REGISTER_COMPONENT(UiImage);

void UiImage::Describe(Fields& f) {
    Graphic::Describe(f);
    f("sprite", sprite)("fillAmount", fillAmount)("fillMethod", fillMethod);
}

UiRect UiImage::FilledRect(const UiRect& rect) const {
    const float fill = Mathf::Clamp01(fillAmount);
    UiRect r = rect;
    // Only the size shrinks while min stays put: a width of 200 at 0.25 becomes 50, measured from
    // the left.
    if (fillMethod == ImageFillMethod::Horizontal) r.size.x *= fill;
    else r.size.y *= fill;
    return r;
}
