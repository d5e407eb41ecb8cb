#pragma once

#include <cstddef>
#include <vector>

//==============================================================================
/**
    The Unicode bidirectional algorithm over one paragraph of the report's text, through
    ICU's ubidi: the embedding level of each character, and the visual order of a line.

    Any text goes, of any length. ICU resolves a paragraph of up to longestWholeParagraph
    characters whole, and a longer one in stretches of at most that many (but for a run of
    marks), so that a text built to make the algorithm slow (thousands of brackets or
    isolates, on which ICU's time grows with the square of the length) costs in proportion
    to its length beyond it. A stretch ends outside every embedding, override, isolate and
    bracket pair if it can, between two strong letters, else after white space, and never
    before a mark or after a joiner. ICU sees each stretch with the controls still open at
    its start and the last strong letter before it, and with what follows it up to the next
    letter or number: ordinary text reads the same cut or whole.
*/
class BidiParagraph
{
public:
    /** Resolves the levels of the text, its direction taken from its first strong letter
        outside isolates (left to right when it has none). */
    explicit BidiParagraph (const std::vector<char32_t>& text);

    BidiParagraph() = default;

    /** 0 for a left-to-right paragraph, 1 for a right-to-left one. */
    unsigned char getBaseLevel() const noexcept { return baseLevel; }

    /** The resolved level of each character. */
    const std::vector<unsigned char>& getLevels() const noexcept { return levels; }

    /** Characters begin to end of the same text as one line: the visual order, left to
        right, as indices into the text, and each character's level on that line, from begin
        on (white space at the line's end takes the paragraph's level). */
    void orderLine (const std::vector<char32_t>& text, int begin, int end,
                    std::vector<int>& visualOrder, std::vector<unsigned char>& lineLevels) const;

    /** The longest paragraph that ICU is given whole, and the longest stretch of a longer
        one: on the hardest texts, ICU takes some 20 ms over this many characters. */
    static constexpr int longestWholeParagraph = 16384;

private:
    unsigned char baseLevel = 0;
    std::vector<unsigned char> levels;
};
