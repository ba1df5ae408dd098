#pragma once
// The steps of the tutorial hand: the bow's drag, then the sword's tap, then nothing.
#include "platform/Fields.h"

enum class TutorialStep { ArrowDrag, SwordTap, Done };
template <>
struct EnumNames<TutorialStep> {
    static constexpr std::string_view names[] = {"ArrowDrag", "SwordTap", "Done"};
};
