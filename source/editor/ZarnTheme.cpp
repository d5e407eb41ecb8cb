#include "ZarnTheme.h"

#include "../ZarnConstants.h"

ZarnTheme::ZarnTheme()
{
    setDefaultSansSerifTypefaceName (ZARN_FONT_FAMILY);
}

ZarnTheme::~ZarnTheme() = default;
