#pragma once
// A UI image: a sprite (by name; empty draws a plain rectangle) tinted by `color`, covering the part
// of its rectangle that fillAmount says: from the left for a horizontal fill, from the bottom for a
// vertical one. A fill of 1 covers the whole rectangle.
#include "platform/Fields.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <string>

enum class ImageFillMethod { Horizontal, Vertical };
template <>
struct EnumNames<ImageFillMethod> {
    static constexpr std::string_view names[] = {"Horizontal", "Vertical"};
};

class UiImage : public Graphic {
    SUNDOWN_COMPONENT(UiImage)
public:
    std::string sprite;
    float fillAmount = 1;  // 0..1
    ImageFillMethod fillMethod = ImageFillMethod::Horizontal;

    void Describe(Fields& f) override;
    // The part of `rect` (the element's screen rectangle) the fill covers.
    UiRect FilledRect(const UiRect& rect) const;
};
