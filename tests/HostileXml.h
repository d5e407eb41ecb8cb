/*
 * Builds a table of XML documents meant to exhaust or mislead a reader. Each document is paired
 * with the one-line text a reader must produce from it, or with an empty string when the reader
 * must refuse it. inputs() assembles every document anew on each call. It uses repeated() to grow
 * small fragments into bodies of thousands to millions of characters.
 */
#pragma once

#include <string>
#include <vector>

/** Documents built to crash, freeze or fool an XML reader. Each comes with
    what the reader must make of it: nothing, or the element it holds. */
namespace hostile_xml
{
    struct Input
    {
        const char* name;
        std::string bytes;
        std::string readAs;    // the single-line text of the element read; empty when refused
    };

    // Concatenates `times` copies of piece, so zero times gives an empty string. Reserving the
    // full size first keeps the appends from reallocating, which matters for the
    // three-million-copy comment body below.
    inline std::string repeated (const std::string& piece, int times)
    {
        std::string text;
        text.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            text += piece;

        return text;
    }

    inline std::vector<Input> inputs()
    {
        // Each entity holds ten copies of the one before it, so each &c; stands for 10 × 10 × 10 =
        // 1000 letters and the root's three references stand for 3000. A reader that expands
        // entities multiplies its input this way, and the case expects a refusal.
        const std::string laughs = R"(<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                                   R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]><r>&c;&c;&c;</r>)";
        std::string manyNames = "<r>";

        // Eleven hundred different empty element names, n0 to n1099, under one root.
        for (int i = 0; i < 1100; ++i)
            manyNames += "<n" + std::to_string (i) + "/>";

        manyNames += "</r>";

        // Only two entries expect an element back. The processing instruction is dropped, leaving
        // the element with its text, and the hundred thousand siblings are read unchanged. Every
        // other document is cut off, malformed, or deep or large enough to exhaust the reader.
        return {
            { "a quote that the markup never closes", "<r><a '>" + repeated ("<a>", 30000), {} },
            { "an ampersand before every close", repeated ("<a>&</a>;", 40000), {} },
            { "ampersands without semicolons", "<r>" + repeated ("&a", 200000) + "</r>", {} },
            { "a processing instruction before text", "<a><?x?>b</a>", "<a>b</a>" },
            { "an endless comment deep down", "<r>" + repeated ("<a>", 254) + repeated ("<!--", 3 * 1024 * 1024), {} },
            { "an endless comment behind a quote", "<r><a '>" + repeated ("<a>", 15000) + repeated ("<!--", 256 * 1024), {} },
            { "a character reference cut at the end", "<r>&#x", {} },
            { "a block cut inside a closing tag", "<r><Title>Night Drive</Title><Comment>x</Comment></Tit", {} },
            { "a UTF-8 sequence cut at the end", "<r>ab\xe2", {} },
            { "ten thousand nested elements", repeated ("<a>", 10000) + repeated ("</a>", 10000), {} },
            { "a document type with entities", laughs, {} },
            { "more names than any document needs", manyNames, {} },
            { "a hundred thousand siblings", "<r>" + repeated ("<a/>", 100000) + "</r>", "<r>" + repeated ("<a/>", 100000) + "</r>" },
        };
    }
}
