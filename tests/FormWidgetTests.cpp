/*
 * Exercises the form's input widgets with GoogleTest: the text field and the combo box that show a
 * grey caption while empty, the scrolling list that stacks rows newest-first, the songwriter and
 * contributor rows built from them, and the country chooser. Most tests build a fresh widget and
 * drive it the way a loader or a user would. They then compare its text, colours, selection and
 * bounds against a table of cases. User commits and combo-box picks reach listeners through the
 * message loop, so the helpers run that loop until the expected state appears and then pump a few
 * more messages before anything is checked. Painting is judged on component snapshots taken at
 * scale 1.
 */
#include <gtest/gtest.h>

#include "TestHelpers.h"

#include "ZarnConstants.h"
#include "ZarnTables.h"
#include "editor/ContributorCell.h"
#include "editor/CountryList.h"
#include "editor/FormComboBox.h"
#include "editor/FormField.h"
#include "editor/FormViewport.h"
#include "editor/SongwriterCell.h"

#include <functional>
#include <optional>

using testing_helpers::pumpMessages;
using testing_helpers::runMessageLoopUntil;

namespace
{
    // Fifteen decimal digits followed by one digit or an uppercase X, sixteen characters in all.
    // The validated field must match it with its whole trimmed text, so "123456789012345X" passes,
    // while "123456789012345" (fifteen characters) and "123456789012345x" (lowercase) fail.
    const char* const isniPattern = "[0-9]{15}[X0-9]";

    // The overloads read each widget type's own text colour id, so one table column of expected
    // colours fits either kind of widget.
    juce::Colour textColourOf (const FormField& field)    { return field.findColour (juce::Label::textColourId); }
    juce::Colour textColourOf (const FormComboBox& box)   { return box.findColour (juce::ComboBox::textColourId); }

    /** The field's own background, or nothing while the look-and-feel's is used. */
    std::optional<juce::Colour> backgroundOf (const FormField& field)
    {
        // isColourSpecified tells a background set on the field itself apart from one the
        // look-and-feel supplies. Returning nullopt lets the cases say "never coloured" separately
        // from "coloured black".
        if (! field.isColourSpecified (juce::Label::backgroundColourId))
            return std::nullopt;

        return field.findColour (juce::Label::backgroundColourId);
    }

    // Gives a field the caption and the validator that most field cases use; an empty field shows
    // the caption in mid grey.
    void makeIsniField (FormField& field)
    {
        field.setPlaceholder ("ISNI");
        field.setValidator (std::make_unique<std::regex> (isniPattern));
    }

    // returnKey commits through the editor's own key handling. editorClosedKeepingText commits by
    // hiding the editor with its contents kept.
    enum class Commit { returnKey, editorClosedKeepingText };

    /** Opens the in-place editor with a click's effect, types (replacing what the
        editor shows) and commits the edit. */
    void typeIntoField (FormField& field, const juce::String& typed, Commit commit = Commit::returnKey)
    {
        // showEditor has the same effect as a click: it creates the in-place TextEditor that
        // getCurrentTextEditor returns.
        field.showEditor();
        auto* editor = field.getCurrentTextEditor();
        // An ASSERT inside a void helper ends only this helper, not the calling test, so the
        // caller's later expectations still run and report the missing edit.
        ASSERT_NE (editor, nullptr);

        // setText replaces whatever the editor opened with: the stored value, or nothing while
        // only the caption is shown.
        editor->setText (typed);

        if (commit == Commit::returnKey)
        {
            // The key goes to the editor by the same route a real key press takes. The wait lasts
            // until the field reports the edit finished, and the helper fails if that never
            // happens.
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (runMessageLoopUntil ([&] { return ! field.isBeingEdited(); }));
        }
        else
        {
            // Passing false keeps the editor's text, so the field commits it just as the return
            // key would.
            field.hideEditor (false);
        }

        // Lets any notifications the commit queued reach listeners before the caller inspects
        // them.
        pumpMessages (20);
    }

    // Records how many text-change reports the label made and the text it held at the latest one,
    // so tests can tell user commits apart from silent programmatic updates.
    struct LabelChangeCounter final : public juce::Label::Listener
    {
        void labelTextChanged (juce::Label* label) override
        {
            ++count;
            lastText = label->getText();
        }

        int count = 0;
        juce::String lastText;
    };

    // Counts combo-box change callbacks; tests poll this count to learn that an asynchronous pick
    // has been delivered.
    struct ComboChangeCounter final : public juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override    { ++count; }
        int count = 0;
    };

    juce::Image snapshotOf (juce::Component& component)
    {
        // Scale 1.0 makes image pixels line up with component coordinates, so pixel (0, 0) is the
        // component's top-left corner.
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

    juce::Colour windowBackground (juce::Component& component)
    {
        // Rounded corners are expected to be filled with this look-and-feel colour, so that the
        // widget blends into the window behind it.
        return component.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    }

    /** Equal but for the last bit or two that anti-aliasing leaves at an image's edge. */
    bool nearlyEqual (juce::Colour a, juce::Colour b)
    {
        // Allows a difference of up to 3 in each channel. For example, red 250 against 253 passes,
        // while 250 against 254 fails.
        const auto near = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= 3; };
        return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen())
            && near (a.getBlue(), b.getBlue()) && near (a.getAlpha(), b.getAlpha());
    }

    /** Bounding boxes of the mask's closed sub-paths, in drawing order. */
    juce::Array<juce::Rectangle<float>> cornerPatchBounds (const juce::Path& mask)
    {
        // One rectangle per closed sub-path, added when that sub-path's closePath element is
        // reached.
        juce::Array<juce::Rectangle<float>> patches;
        juce::Array<juce::Point<float>> points;
        juce::Path::Iterator it (mask);

        while (it.next())
        {
            switch (it.elementType)
            {
                // A new sub-path drops the previous one's points, so each rectangle covers only
                // its own outline.
                case juce::Path::Iterator::startNewSubPath: points.clearQuick(); points.add ({ it.x1, it.y1 }); break;
                case juce::Path::Iterator::lineTo:          points.add ({ it.x1, it.y1 }); break;
                // Only each curve's end point is kept, not its control points, so every rectangle
                // bounds the vertices of its sub-path.
                case juce::Path::Iterator::quadraticTo:     points.add ({ it.x2, it.y2 }); break;
                case juce::Path::Iterator::cubicTo:         points.add ({ it.x3, it.y3 }); break;
                case juce::Path::Iterator::closePath:
                    // findAreaContainingPoints gives the smallest rectangle that holds all the
                    // collected points.
                    patches.add (juce::Rectangle<float>::findAreaContainingPoints (points.getRawDataPointer(), points.size()));
                    break;
                default: break;
            }
        }

        return patches;
    }
}

//==============================================================================
struct FieldCase
{
    // Printed through SCOPED_TRACE with any failing expectation, to name the case.
    const char* what;
    // When true, the field gets the ISNI caption and validator before act runs. When false, it has
    // neither, which is why those rows expect an empty text rather than a caption.
    bool withValidator;
    // Steps run on the fresh field: populate loads a stored value, and typeIntoField performs a
    // user edit.
    std::function<void (FormField&)> act;
    juce::String text;
    // ZARN_GREY while the field holds a value, ZARN_MID_GREY while it shows its caption.
    juce::Colour textColour;
    // Expected explicit background. Red marks a failed validation, black a passed or reset one,
    // and nullopt a field that was never given one.
    std::optional<juce::Colour> background;
    // In every row of this table inputEntered equals hasInput, so the table checks that the two
    // agree but cannot tell them apart.
    bool inputEntered;
    bool hasInput;
    // Result of validateInput; a field holding no input counts as valid.
    bool valid;
};

TEST (FormWidgetField, PassesThroughTheStatesOfItsStateTable)
{
    // A failed validation is expected to use the library's plain red rather than a ZARN_ colour.
    const auto red = juce::Colours::red;

    // Some rows are worth noting. A stored value is trimmed only when a validator is set ("  Ada
    // " is kept as given), but a typed value is trimmed either way ("  Ada " becomes "Ada").
    // Typing the caption itself counts as no input and sets no background. clear() keeps a red
    // background, whereas emptying the field by typing resets it to black. A new caption leaves a
    // held value and its red background alone.
    const FieldCase cases[] {
        { "a new field", false, [] (FormField&) {},
          "", ZARN_MID_GREY, std::nullopt, false, false, true },
        { "a new field given its caption", true, [] (FormField&) {},
          "ISNI", ZARN_MID_GREY, std::nullopt, false, false, true },
        { "a valid stored value", true, [] (FormField& f) { f.populate ("123456789012345X"); },
          "123456789012345X", ZARN_GREY, ZARN_BLACK, true, true, true },
        { "a stored value with blanks around it", true, [] (FormField& f) { f.populate ("  1234567890123456 "); },
          "1234567890123456", ZARN_GREY, ZARN_BLACK, true, true, true },
        { "an invalid stored value", true, [] (FormField& f) { f.populate ("12345"); },
          "12345", ZARN_GREY, red, true, true, false },
        { "a stored value without a validator", false, [] (FormField& f) { f.populate ("  Ada  "); },
          "  Ada  ", ZARN_GREY, std::nullopt, true, true, true },
        { "a value typed and committed", true, [] (FormField& f) { typeIntoField (f, " 123456789012345X "); },
          "123456789012345X", ZARN_GREY, ZARN_BLACK, true, true, true },
        { "an invalid value typed and committed", true, [] (FormField& f) { typeIntoField (f, "12x"); },
          "12x", ZARN_GREY, red, true, true, false },
        { "a value typed into a field without a validator", false, [] (FormField& f) { typeIntoField (f, "  Ada "); },
          "Ada", ZARN_GREY, std::nullopt, true, true, true },
        { "a field emptied by the user", true,
          [] (FormField& f) { f.populate ("12345"); typeIntoField (f, ""); },
          "ISNI", ZARN_MID_GREY, ZARN_BLACK, false, false, true },
        { "a field holding only the blanks the user typed", true,
          [] (FormField& f) { f.populate ("12345"); typeIntoField (f, "   "); },
          "ISNI", ZARN_MID_GREY, ZARN_BLACK, false, false, true },
        { "a field where the user typed its caption", true, [] (FormField& f) { typeIntoField (f, "ISNI"); },
          "ISNI", ZARN_MID_GREY, std::nullopt, false, false, true },
        { "a red field cleared", true, [] (FormField& f) { f.populate ("12345"); f.clear(); },
          "ISNI", ZARN_MID_GREY, red, false, false, true },
        { "a red field cleared and filled with nothing", true,
          [] (FormField& f) { f.populate ("12345"); f.clear(); f.populate ({}); },
          "ISNI", ZARN_MID_GREY, red, false, false, true },
        { "a value, then a new caption", true, [] (FormField& f) { f.populate ("12345"); f.setPlaceholder ("ID"); },
          "12345", ZARN_GREY, red, true, true, false },
        { "an emptied field refilled with nothing", true, [] (FormField& f) { f.clear(); f.populate ({}); },
          "ISNI", ZARN_MID_GREY, std::nullopt, false, false, true },
    };

    // Each case starts from a new field, so no state carries over between rows.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        FormField field;

        if (c.withValidator)
            makeIsniField (field);

        c.act (field);

        EXPECT_EQ (field.getText(), c.text);
        EXPECT_EQ (textColourOf (field), c.textColour);
        EXPECT_EQ (backgroundOf (field), c.background);
        EXPECT_EQ (field.isInputEntered(), c.inputEntered);
        EXPECT_EQ (field.hasInput(), c.hasInput);
        // validateInput runs after the background has been read, so the background compared above
        // is the one that act alone left.
        EXPECT_EQ (field.validateInput(), c.valid);
    }
}

TEST (FormWidgetField, CommitsTheSameStateWhicheverWayTheEditorCloses)
{
    // Both commit routes, each with and without a validator, four runs in all, must end in
    // identical states.
    for (const auto commit : { Commit::returnKey, Commit::editorClosedKeepingText })
    {
        for (const bool withValidator : { false, true })
        {
            SCOPED_TRACE ((commit == Commit::returnKey ? "return key, " : "editor closed, ")
                          + juce::String (withValidator ? "validated" : "free text"));

            FormField field;
            field.setPlaceholder ("ISNI");

            // The raw-pointer overload; the field takes ownership, as
            // ValidatorIsOwnedReplacedAndSwitchedOff relies on.
            if (withValidator)
                field.setValidator (new std::regex (isniPattern));

            LabelChangeCounter listener;
            // The listener is added after the caption is set, so setting the caption is not
            // counted.
            field.addListener (&listener);

            // The surrounding blanks are trimmed on commit even in the free-text run.
            typeIntoField (field, "  123456789012345X  ", commit);

            EXPECT_EQ (field.getText(), "123456789012345X");
            EXPECT_EQ (textColourOf (field), ZARN_GREY);
            EXPECT_TRUE (field.isInputEntered());
            // At least one report rather than exactly one, since a single commit may be reported
            // more than once.
            EXPECT_GE (listener.count, 1);
            EXPECT_EQ (listener.lastText, "123456789012345X");

            const auto countBefore = listener.count;
            // Emptying by typing brings the caption back. Even the free-text field then has an
            // explicit black background, so this reset does not depend on a validator.
            typeIntoField (field, "", commit);

            EXPECT_EQ (field.getText(), "ISNI");
            EXPECT_EQ (textColourOf (field), ZARN_MID_GREY);
            EXPECT_EQ (backgroundOf (field), ZARN_BLACK);
            EXPECT_FALSE (field.isInputEntered());
            EXPECT_GT (listener.count, countBefore);
            // Listeners see the caption as the label's text once the value is gone, so getText()
            // in a listener is not by itself the stored value.
            EXPECT_EQ (listener.lastText, "ISNI");

            field.removeListener (&listener);
        }
    }
}

TEST (FormWidgetField, OpensItsEditorEmptyOnlyWhileItHoldsNoValue)
{
    FormField field;
    makeIsniField (field);

    // With no value held, the editor opens empty rather than showing the caption.
    field.showEditor();
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (field.getCurrentTextEditor()->getText(), "");
    // Passing true discards the editor's contents, so these opens and closes leave the field's
    // state unchanged.
    field.hideEditor (true);

    field.populate ("123456789012345X");
    field.showEditor();
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (field.getCurrentTextEditor()->getText(), "123456789012345X");
    field.hideEditor (true);

    // Clearing and then populating with an empty string still leaves no value, so the editor again
    // opens empty.
    field.clear();
    field.populate ({});
    field.showEditor();
    ASSERT_NE (field.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (field.getCurrentTextEditor()->getText(), "");
    field.hideEditor (true);
    // Handles the messages posted by the editor closes while the field still exists.
    pumpMessages (20);
}

TEST (FormWidgetField, ProgrammaticChangesNeverNotifyListeners)
{
    FormField field;
    makeIsniField (field);

    LabelChangeCounter listener;
    field.addListener (&listener);

    // populate, validateInput, clear and setPlaceholder are all programmatic. Only a user commit
    // notifies, and the pump below shows that no report arrives later, either.
    field.populate ("  12345 ");
    field.validateInput();
    field.clear();
    field.populate ("123456789012345X");
    field.setPlaceholder ("ID");
    pumpMessages (20);

    EXPECT_EQ (listener.count, 0);
    field.removeListener (&listener);
}

TEST (FormWidgetField, ValidatorIsOwnedReplacedAndSwitchedOff)
{
    FormField field;
    field.setPlaceholder ("ISNI");

    auto* validator = new std::regex (isniPattern);
    // Setting the same pointer a second time must keep that object alive rather than deleting it
    // as the one being replaced; getValidator still returns it.
    field.setValidator (validator);
    field.setValidator (validator);
    EXPECT_EQ (field.getValidator(), validator);

    field.populate ("12345");
    EXPECT_FALSE (field.validateInput());

    // The looser pattern makes "12345" valid, and validateInput then gives the field its black
    // background.
    field.setValidator (std::make_unique<std::regex> ("[0-9]+"));
    EXPECT_TRUE (field.validateInput());
    EXPECT_EQ (backgroundOf (field), ZARN_BLACK);

    // nullptr switches validation off: every text is valid, and populate keeps the blanks
    // untouched.
    field.setValidator (nullptr);
    EXPECT_EQ (field.getValidator(), nullptr);
    field.populate ("  not checked  ");
    EXPECT_TRUE (field.validateInput());
    EXPECT_EQ (field.getText(), "  not checked  ");
}

TEST (FormWidgetField, MatchesTheWholeTrimmedTextAsUtf8Bytes)
{
    // Each case pairs a pattern with raw UTF-8 input. Together they show that validation matches
    // the whole text, and that it sees a letter beyond ASCII as separate bytes.
    struct Case { const char* pattern; const char* utf8Text; bool valid; };

    const Case cases[] {
        { "[0-9]{3}", "123", true },
        { "[0-9]{3}", "1234", false },                              // the whole text must match
        { "[0-9]{3}", "x123", false },
        { "[0-9]{3}", "\xd9\xa1\xd9\xa2\xd9\xa3", false },          // Arabic-Indic digits are no [0-9]
        { ".{2}", "\xc3\xa9", true },                              // one letter beyond ASCII, two bytes
        { ".", "\xc3\xa9", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.utf8Text);

        FormField field;
        field.setPlaceholder ("CAPTION");
        field.setValidator (std::make_unique<std::regex> (c.pattern));
        // fromUTF8 turns the byte literal into a juce::String, so the field is given real
        // characters.
        field.populate (juce::String::fromUTF8 (c.utf8Text));

        EXPECT_EQ (field.validateInput(), c.valid);
    }
}

TEST (FormWidgetField, RoundsItsCornersWithTheWindowBackground)
{
    // topLeft is the expected top-left patch, and it fixes the size of every patch. In each axis
    // the size is 7 or half the side, whichever is smaller: 125x25 gives 7x7, a height of 10 gives
    // 5 high, and a width of 10 gives 5 wide.
    struct Case { float w, h; juce::Rectangle<float> topLeft; };

    const Case cases[] {
        { 125.0f, 25.0f, { 0.0f, 0.0f, 7.0f, 7.0f } },
        { 200.0f, 10.0f, { 0.0f, 0.0f, 7.0f, 5.0f } },
        { 10.0f, 25.0f,  { 0.0f, 0.0f, 5.0f, 7.0f } },
    };

    for (const auto& c : cases)
    {
        const auto patches = cornerPatchBounds (createRoundedCornerMask (c.w, c.h));
        // One closed sub-path per corner.
        ASSERT_EQ (patches.size(), 4);

        const auto pw = c.topLeft.getWidth();
        const auto ph = c.topLeft.getHeight();

        // The other patches take the top-left's size into their own corners. For 125x25 the
        // bottom-right patch spans x 118 to 125 and y 18 to 25.
        EXPECT_EQ (patches[0], juce::Rectangle<float> (0.0f, c.h - ph, pw, ph));        // bottom left
        EXPECT_EQ (patches[1], c.topLeft);                                              // top left
        EXPECT_EQ (patches[2], juce::Rectangle<float> (c.w - pw, 0.0f, pw, ph));        // top right
        EXPECT_EQ (patches[3], juce::Rectangle<float> (c.w - pw, c.h - ph, pw, ph));    // bottom right
    }

    // Next comes real painting: a populated field with an explicit black background.
    FormField field;
    field.setSize (125, 25);
    field.populate ("value");
    field.setColour (juce::Label::backgroundColourId, ZARN_BLACK);

    const auto image = snapshotOf (field);
    // (124, 24) is the last pixel of a 125x25 image. Both corner pixels must show the window
    // colour, give or take anti-aliasing.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (0, 0), windowBackground (field)));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (124, 24), windowBackground (field)));
    // (62, 1) lies mid-way along the top edge, inside the rounded body, and must be exactly black.
    EXPECT_EQ (image.getPixelAt (62, 1), ZARN_BLACK);
}

//==============================================================================
TEST (FormWidgetComboBox, ListsNoChoiceAndASeparatorBeforeTheCreatorsChoices)
{
    FormComboBox box;

    // Before any items or caption are set, the box is empty with id 0, in plain grey, and holds no
    // input.
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (textColourOf (box), ZARN_GREY);
    EXPECT_FALSE (box.hasInput());

    // Item ids start at 1, and the box puts its own "- no choice -" item (id -99) ahead of them,
    // so three values make four items.
    box.addItemList (ZARN_SONGWRITERROLE_VALUES, 1);

    ASSERT_EQ (box.getNumItems(), 4);
    EXPECT_EQ (box.getItemText (0), "- no choice -");
    EXPECT_EQ (box.getItemId (0), -99);
    EXPECT_EQ (box.getItemText (1), "Composer");
    EXPECT_EQ (box.getItemId (1), 1);

    juce::StringArray entries;

    // MenuItemIterator also visits separators. Writing them as "|" shows that a separator sits
    // between the no-choice item and the values.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
        entries.add (it.getItem().isSeparator ? "|" : it.getItem().text);

    EXPECT_EQ (entries.joinIntoString (","), "- no choice -,|,Composer,Composer/Lyricist,Lyricist");
}

TEST (FormWidgetComboBox, PassesItsTextColourToItsLabelWithoutRebuildingIt)
{
    juce::Component window;
    auto box = std::make_unique<FormComboBox>();
    box->setPlaceholder ("ROLE");
    box->addItemList (ZARN_SONGWRITERROLE_VALUES, 1);

    // The label is the box's first child. The lambda re-reads it each time, so the test notices if
    // the box ever swaps it for a new one.
    const auto labelOf = [&] { return dynamic_cast<juce::Label*> (box->getChildComponent (0)); };
    auto* label = labelOf();
    ASSERT_NE (label, nullptr);

    // Once the box has a parent, a look-and-feel set on that parent reaches it, which the later
    // part of this test uses.
    window.addAndMakeVisible (*box);
    box->populate ("Lyricist");
    EXPECT_EQ (labelOf(), label);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), ZARN_GREY);
    // The label also carries the TextEditor text colour, kept in step with its own.
    EXPECT_EQ (label->findColour (juce::TextEditor::textColourId), ZARN_GREY);
    EXPECT_EQ (label->getText(), "Lyricist");

    box->clear();
    // clear() restyles the label it already has rather than rebuilding it.
    EXPECT_EQ (labelOf(), label);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), ZARN_MID_GREY);
    EXPECT_EQ (label->getText(), "ROLE");

    // A new look-and-feel still gives the box a label of its own making.
    juce::LookAndFeel_V4 otherLook;
    // A look-and-feel change makes the box build a new label. That label must still show the
    // caption in the caption's colour.
    window.setLookAndFeel (&otherLook);
    ASSERT_NE (labelOf(), nullptr);
    EXPECT_EQ (labelOf()->getText(), "ROLE");
    EXPECT_EQ (labelOf()->findColour (juce::Label::textColourId), ZARN_MID_GREY);
    // otherLook is declared after window and so is destroyed first; the window is detached from it
    // before that happens.
    window.setLookAndFeel (nullptr);
}

struct ComboCase
{
    const char* what;
    // Steps run on a box that already has its items and the caption "ROLE".
    std::function<void (FormComboBox&)> act;
    juce::String text;
    // 0 means that no item is selected.
    int selectedId;
    juce::Colour textColour;
    bool hasInput;
};

TEST (FormWidgetComboBox, PassesThroughTheStatesOfItsStateTable)
{
    // Returns an action that picks an item by index with notification and waits for the listener
    // to hear of it, since the pick's change notification arrives through the message loop.
    const auto pick = [] (int index)
    {
        return [index] (FormComboBox& box)
        {
            ComboChangeCounter listener;
            box.addListener (&listener);
            box.setSelectedItemIndex (index, juce::sendNotification);
            // EXPECT rather than ASSERT, so a pick that never arrives fails the case but still
            // reaches removeListener below.
            EXPECT_TRUE (runMessageLoopUntil ([&] { return listener.count > 0; }));
            pumpMessages (20);
            // Removed before the local listener goes out of scope, so the box is never left
            // holding it.
            box.removeListener (&listener);
        };
    };

    // Index 2 is "Composer/Lyricist" (id 2) and index 3 is "Lyricist" (id 3). Picking index 0
    // returns the box to its caption with id 0. A stored value that matches no item is shown as
    // is, with id 0, yet counts as input.
    const ComboCase cases[] {
        { "a new box given its caption", [] (FormComboBox&) {},
          "ROLE", 0, ZARN_MID_GREY, false },
        { "a choice picked by the user", pick (2),
          "Composer/Lyricist", 2, ZARN_GREY, true },
        { "no choice picked by the user", [pick] (FormComboBox& b) { pick (3) (b); pick (0) (b); },
          "ROLE", 0, ZARN_MID_GREY, false },
        { "a stored choice", [] (FormComboBox& b) { b.populate ("Lyricist"); },
          "Lyricist", 3, ZARN_GREY, true },
        { "a stored value that is no choice", [] (FormComboBox& b) { b.populate ("Arranger"); },
          "Arranger", 0, ZARN_GREY, true },
        { "an empty stored value", [] (FormComboBox& b) { b.populate ("Lyricist"); b.populate ({}); },
          "ROLE", 0, ZARN_MID_GREY, false },
        { "a cleared box", [] (FormComboBox& b) { b.populate ("Lyricist"); b.clear(); },
          "ROLE", 0, ZARN_MID_GREY, false },
        { "a cleared box given a choice by index", [] (FormComboBox& b)
          {
              b.clear();
              // dontSendNotification calls no listener. The wait instead gives the box's own
              // message-loop handling time to restyle the choice in grey.
              b.setSelectedItemIndex (1, juce::dontSendNotification);
              EXPECT_TRUE (runMessageLoopUntil ([&] { return textColourOf (b) == ZARN_GREY; }));
          },
          "Composer", 1, ZARN_GREY, true },
        { "a value, then a new caption", [] (FormComboBox& b) { b.populate ("Arranger"); b.setPlaceholder ("WHO"); },
          "Arranger", 0, ZARN_GREY, true },
        { "the caption shown, then set again", [] (FormComboBox& b)
          {
              // Forcing grey first shows that setPlaceholder restores mid grey even when the
              // caption is unchanged.
              b.setColour (juce::ComboBox::textColourId, ZARN_GREY);
              b.setPlaceholder ("ROLE");
          },
          "ROLE", 0, ZARN_MID_GREY, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Each case gets a fresh box, with its items added before the caption.
        FormComboBox box;
        box.addItemList (ZARN_SONGWRITERROLE_VALUES, 1);
        box.setPlaceholder ("ROLE");

        c.act (box);
        // Flushes pending updates before anything is read.
        pumpMessages (20);

        EXPECT_EQ (box.getText(), c.text);
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        EXPECT_EQ (textColourOf (box), c.textColour);
        EXPECT_EQ (box.hasInput(), c.hasInput);
    }
}

TEST (FormWidgetComboBox, ShowsNoInputWhileAPickOfNoChoiceIsOnItsWay)
{
    FormComboBox box;
    box.addItemList (ZARN_SONGWRITERROLE_VALUES, 1);
    box.setPlaceholder ("ROLE");
    box.populate ("Composer");

    // Starts as true, so the check below fails unless onChange actually ran and saw no input.
    bool inputSeenByListener = true;
    ComboChangeCounter counter;
    box.addListener (&counter);
    // onChange runs in the same delivery as the listeners, so it sees the box's state during the
    // gap before the caption returns.
    box.onChange = [&] { inputSeenByListener = box.hasInput(); };

    box.setSelectedItemIndex (0, juce::sendNotification);
    // Straight after the pick, the no-choice item's text is shown, but hasInput is already false.
    EXPECT_EQ (box.getText(), "- no choice -");
    EXPECT_FALSE (box.hasInput());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return counter.count > 0; }));
    pumpMessages (20);

    // Handlers of the change see "no input" even while the no-choice text is on screen; the
    // caption replaces that text only after the messages run.
    EXPECT_FALSE (inputSeenByListener);
    EXPECT_EQ (box.getText(), "ROLE");
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (textColourOf (box), ZARN_MID_GREY);
    box.removeListener (&counter);
}

TEST (FormWidgetComboBox, RoundsItsCornersWithTheWindowBackground)
{
    FormComboBox box;
    box.setSize (125, 25);
    box.setColour (juce::ComboBox::backgroundColourId, ZARN_BLACK);

    const auto image = snapshotOf (box);
    // All four corner pixels must show the window colour, give or take anti-aliasing.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (0, 0), windowBackground (box)));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (124, 0), windowBackground (box)));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (0, 24), windowBackground (box)));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (124, 24), windowBackground (box)));
}

//==============================================================================
namespace
{
    // 784 wide because the list insets rows by 8 pixels on each side: 8 + 784 = 792, the viewed
    // width. The list takes the returned row and later deletes it.
    juce::Component* makeRow (const char* name, int height = 72)
    {
        auto* row = new juce::Component (name);
        row->setSize (784, height);
        return row;
    }

    /** The rows' names from the top of the list down. */
    juce::String shownOrder (FormViewport& list)
    {
        juce::Array<juce::Component*> rows;

        for (auto* child : list.getViewedComponent()->getChildren())
            rows.add (child);

        // Sorting by y gives the top-to-bottom order on screen, whatever the order of the
        // children.
        std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });

        juce::StringArray names;

        for (auto* row : rows)
            names.add (row->getName());

        return names.joinIntoString (",");
    }

    // Pairs each name with its component ID, in getCell order.
    juce::String componentIds (FormViewport& list)
    {
        juce::StringArray ids;

        for (int i = 0; i < list.getNumCells(); ++i)
            ids.add (list.getCell (i)->getName() + "=" + list.getCell (i)->getComponentID());

        return ids.joinIntoString (",");
    }
}

TEST (FormWidgetViewport, StartsEmptyWithoutAScrollBar)
{
    FormViewport list;
    list.setSize (800, 88);

    EXPECT_EQ (list.getNumCells(), 0);
    EXPECT_EQ (list.getViewedComponent()->getHeight(), 0);
    EXPECT_FALSE (list.getVerticalScrollBar().isVisible());
    EXPECT_FALSE (list.getHorizontalScrollBar().isVisible());
    // Indices outside the list, negative ones included, give nullptr.
    EXPECT_EQ (list.getCell (0), nullptr);
    EXPECT_EQ (list.getCell (-1), nullptr);
}

TEST (FormWidgetViewport, ShowsTheNewestRowOnTopAndWalksRowsInOrderOfAddition)
{
    FormViewport list;
    list.setSize (800, 200);

    auto* k = makeRow ("K");
    auto* l = makeRow ("L");
    auto* m = makeRow ("M");
    list.addNewCell (k);
    list.addNewCell (l);
    list.addNewCell (m);

    // Rows are shown newest-first, while getCell and the IDs count from the oldest: K, added
    // first, is cell 0 with ID "0" and sits at the bottom.
    EXPECT_EQ (shownOrder (list), "M,L,K");
    EXPECT_EQ (componentIds (list), "K=0,L=1,M=2");
    EXPECT_EQ (list.getCell (0), k);
    EXPECT_EQ (list.getCell (3), nullptr);

    // Each row steps 88 pixels, 72 of height plus 16 of gap, from an 8-pixel top margin. Three
    // rows need 8 + 3*72 + 2*16 + 8 = 264.
    EXPECT_EQ (m->getBounds(), juce::Rectangle<int> (8, 8, 784, 72));
    EXPECT_EQ (l->getBounds(), juce::Rectangle<int> (8, 96, 784, 72));
    EXPECT_EQ (k->getBounds(), juce::Rectangle<int> (8, 184, 784, 72));
    EXPECT_EQ (list.getViewedComponent()->getBounds(), juce::Rectangle<int> (0, 0, 792, 3 * 88));
    // 264 exceeds the 200-pixel viewport, so the vertical scroll bar appears.
    EXPECT_TRUE (list.getVerticalScrollBar().isVisible());

    // A SafePointer turns null when its component is deleted, which shows that removeCell deletes
    // the row.
    juce::Component::SafePointer<juce::Component> removed (l);
    list.removeCell (l);
    EXPECT_EQ (removed, nullptr);
    EXPECT_EQ (shownOrder (list), "M,K");

    // The IDs are renumbered to stay contiguous from 0.
    EXPECT_EQ (componentIds (list), "K=0,M=1");

    // Ids and places follow the rows' positions: a row added after a removal
    // from the middle is still the newest, on top.
    list.addNewCell (makeRow ("N"));
    EXPECT_EQ (shownOrder (list), "N,M,K");
    EXPECT_EQ (componentIds (list), "K=0,M=1,N=2");
    EXPECT_EQ (list.getCell (2)->getName(), "N");
    // N takes the top place at y 8, and M moves down one step to y 96.
    EXPECT_EQ (list.getCell (2)->getBounds(), juce::Rectangle<int> (8, 8, 784, 72));
    EXPECT_EQ (list.getCell (1)->getBounds(), juce::Rectangle<int> (8, 96, 784, 72));
}

TEST (FormWidgetViewport, ShowsItsScrollBarOnlyWhenTheRowsOverflow)
{
    FormViewport list;
    list.setSize (800, 200);

    list.addNewCell (makeRow ("K"));
    list.addNewCell (makeRow ("L"));
    // Two rows need 2*88 = 176, which fits in 200. A third row makes 264 and brings the scroll
    // bar.
    EXPECT_EQ (list.getViewedComponent()->getHeight(), 176);
    EXPECT_FALSE (list.getVerticalScrollBar().isVisible());

    list.addNewCell (makeRow ("M"));
    EXPECT_TRUE (list.getVerticalScrollBar().isVisible());

    // clearCells deletes every row and collapses the viewed height to 0.
    list.clearCells();
    EXPECT_EQ (list.getNumCells(), 0);
    EXPECT_EQ (list.getViewedComponent()->getNumChildComponents(), 0);
    EXPECT_EQ (list.getViewedComponent()->getHeight(), 0);
    EXPECT_FALSE (list.getVerticalScrollBar().isVisible());
}

TEST (FormWidgetViewport, ReturnsToTheTopAfterEveryChange)
{
    FormViewport list;
    list.setSize (800, 100);

    for (auto* name : { "A", "B", "C", "D" })
        list.addNewCell (makeRow (name));

    const std::function<void()> changes[] {
        [&] { list.addNewCell (makeRow ("E")); },
        [&] { list.removeCell (list.getCell (1)); },
        [&] { list.setSize (800, 120); },
    };

    for (const auto& change : changes)
    {
        // Scrolls 150 pixels into the 352 that four rows need in a 100-pixel viewport.
        list.setViewPosition (0, 150);
        ASSERT_EQ (list.getViewPositionY(), 150);

        change();
        // Adding, removing and resizing each return the view to the top.
        EXPECT_EQ (list.getViewPositionY(), 0);
    }
}

namespace
{
    /** A row that counts how often the layout moves or sizes it. */
    struct CountingRow final : juce::Component
    {
        // The constructor's own setSize already calls resized() on this class, so the count is
        // reset to leave only the list's layouts.
        explicit CountingRow (const juce::String& name) : juce::Component (name)   { setSize (784, 72); layouts = 0; }
        void moved() override      { ++layouts; }
        void resized() override    { ++layouts; }
        int layouts = 0;
    };
}

TEST (FormWidgetViewport, LaysABatchOfRowsOutOnceAndAsIfAddedOneByOne)
{
    constexpr int rowCount = 40;
    FormViewport oneByOne, batched;
    oneByOne.setSize (800, 300);
    batched.setSize (800, 300);
    juce::Array<CountingRow*> batchedRows;

    {
        // The batches are nested. Layout waits for the outer one, so the inner one's end must not
        // lay anything out.
        const FormViewport::ScopedBatch outer (batched);
        const FormViewport::ScopedBatch inner (batched);

        for (int i = 0; i < rowCount; ++i)
        {
            oneByOne.addNewCell (new CountingRow (juce::String (i)));
            batchedRows.add (new CountingRow (juce::String (i)));
            batched.addNewCell (batchedRows.getLast());
        }

        // Still 0 inside the batch: no layout has run yet.
        EXPECT_EQ (batched.getViewedComponent()->getHeight(), 0);
    }

    for (auto* row : batchedRows)
        EXPECT_LE (row->layouts, 1) << row->getName().toStdString();

    // A batch must end in the same order, IDs and bounds as adding the rows one by one.
    EXPECT_EQ (shownOrder (batched), shownOrder (oneByOne));
    EXPECT_EQ (componentIds (batched), componentIds (oneByOne));
    EXPECT_EQ (batched.getViewedComponent()->getBounds(), oneByOne.getViewedComponent()->getBounds());

    for (int i = 0; i < rowCount; ++i)
        EXPECT_EQ (batched.getCell (i)->getBounds(), oneByOne.getCell (i)->getBounds());

    // Removing and clearing wait for the batch too.
    {
        const FormViewport::ScopedBatch batch (batched);
        batched.removeCell (batched.getCell (0));
        // Inside the batch the height still reflects 40 rows (3520). Once the batch ends it
        // becomes 39*88 = 3432.
        EXPECT_EQ (batched.getViewedComponent()->getHeight(), rowCount * 88);
    }

    EXPECT_EQ (batched.getViewedComponent()->getHeight(), (rowCount - 1) * 88);
}

namespace
{
    /** A row holding a text box that can take the keyboard focus. */
    struct TypingRow final : juce::Component
    {
        TypingRow()
        {
            setSize (784, 72);
            addAndMakeVisible (textBox);
            textBox.setBounds (8, 8, 200, 25);
        }

        juce::TextEditor textBox;
    };
}

TEST (FormWidgetViewport, HidesItsRowsDuringABatchUnlessTheUserIsTypingInOne)
{
    // On screen, where every row change would otherwise ask the window system.
    FormViewport list;
    list.setSize (800, 300);
    list.setVisible (true);
    // Puts the list on screen as its own window, so that isShowing and keyboard focus behave as
    // they do for real.
    list.addToDesktop (0);

    auto* typing = new TypingRow();
    list.addNewCell (typing);
    auto& rows = *list.getViewedComponent();

    {
        const FormViewport::ScopedBatch batch (list);
        // With no row focused, the batch hides the rows' container for its whole duration.
        EXPECT_FALSE (rows.isVisible());
        list.addNewCell (makeRow ("K"));
        list.clearCells();
        // clearCells deletes the first typing row, so the pointer is moved to the new one.
        list.addNewCell (typing = new TypingRow());
    }

    // Ending the batch shows the rows again.
    EXPECT_TRUE (rows.isShowing());
    EXPECT_TRUE (typing->isShowing());

    // Hiding would take the focus away from the text being typed.
    typing->textBox.grabKeyboardFocus();
    ASSERT_TRUE (typing->textBox.hasKeyboardFocus (false));

    {
        const FormViewport::ScopedBatch batch (list);
        // A row holds the keyboard focus, so this batch leaves the rows visible; hiding them would
        // take that focus away.
        EXPECT_TRUE (rows.isVisible());
        list.addNewCell (makeRow ("L"));
    }

    EXPECT_TRUE (typing->textBox.hasKeyboardFocus (false));
    EXPECT_TRUE (rows.isShowing());
}

TEST (FormWidgetViewport, DeletesOnlyItsOwnRows)
{
    FormViewport songwriters, contributors;
    songwriters.setSize (800, 88);
    contributors.setSize (495, 230);

    auto* songwriter = new SongwriterCell();
    auto* contributor = new ContributorCell();
    songwriters.addNewCell (songwriter);
    contributors.addNewCell (contributor);

    juce::Component::SafePointer<juce::Component> watched (contributor);
    // The list ignores a row it does not own, and it ignores nullptr.
    songwriters.removeCell (contributor);
    songwriters.removeCell (nullptr);

    EXPECT_NE (watched, nullptr);
    EXPECT_EQ (songwriters.getNumCells(), 1);
    EXPECT_EQ (contributors.getNumCells(), 1);
    // The contributor row keeps its 480x200 size, inset by 8 in a 495-wide list.
    EXPECT_EQ (contributor->getBounds(), juce::Rectangle<int> (8, 8, 480, 200));

    contributors.clearCells();
    // Its own list's clearCells does delete it.
    EXPECT_EQ (watched, nullptr);
}

//==============================================================================
namespace
{
    struct WidgetSpec
    {
        // Checked for its name, a 125x25 size, its caption text, its tooltip and a mid-grey text
        // colour.
        juce::Component* widget;
        const char* name;
        const char* caption;
        const char* tooltip;
    };

    juce::String shownText (juce::Component* widget)
    {
        // Labels and combo boxes report their shown text. Any other type gives an empty string, so
        // its caption check fails.
        if (auto* label = dynamic_cast<juce::Label*> (widget))
            return label->getText();

        if (auto* box = dynamic_cast<juce::ComboBox*> (widget))
            return box->getText();

        return {};
    }

    void expectWidgets (const std::vector<WidgetSpec>& widgets)
    {
        for (const auto& w : widgets)
        {
            SCOPED_TRACE (w.name);

            EXPECT_EQ (w.widget->getName(), w.name);
            EXPECT_EQ (w.widget->getWidth(), 125);
            EXPECT_EQ (w.widget->getHeight(), 25);
            EXPECT_EQ (shownText (w.widget), w.caption);
            // Every listed widget is required to derive from SettableTooltipClient, because the
            // cast result is used unchecked.
            EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (w.widget)->getTooltip(), w.tooltip);

            // Labels and combo boxes keep their text colour under different ids.
            const auto colourId = dynamic_cast<juce::Label*> (w.widget) != nullptr ? (int) juce::Label::textColourId
                                                                                   : (int) juce::ComboBox::textColourId;
            EXPECT_EQ (w.widget->findColour (colourId), ZARN_MID_GREY);
        }
    }

    juce::StringArray childNames (juce::Component& row)
    {
        juce::StringArray names;

        for (auto* child : row.getChildren())
            names.add (child->getName());

        return names;
    }

    void expectRemoveButton (juce::TextButton& button, const char* name, const char* text, const char* tooltip,
                             juce::Point<int> position)
    {
        EXPECT_EQ (button.getName(), name);
        EXPECT_EQ (button.getButtonText(), text);
        EXPECT_EQ (button.getTooltip(), tooltip);
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (position.x, position.y, 125, 25));
        // A transparent button fill lets the row's background show behind the red text.
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::transparentWhite);
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colours::red);
        EXPECT_TRUE (button.isVisible());
    }
}

TEST (FormWidgetRows, SongwriterRowShowsItsFiveWidgetsOnOneLine)
{
    SongwriterCell row;

    // A new row sizes itself to 784x72 at the origin.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 784, 72));

    expectWidgets ({
        { &row.nameField, "Songwriter Name", "NAME", "The songwriter's name" },
        { &row.publisherField, "Songwriter Publisher", "PUBLISHER", "The songwriter's publisher" },
        { &row.proField, "Songwriter PRO", "P.R.O.", "The songwriter's Performance Rights Organization" },
        { &row.isniField, "Songwriter ISNI", "ISNI", "The songwriter's ISNI" },
        { &row.roleBox, "Songwriter Role", "ROLE", "The songwriter's role" },
    });

    // The child order differs from the member order. It is name, role, ISNI, publisher, PRO, the
    // same left-to-right order as the line array below.
    EXPECT_EQ (childNames (row).joinIntoString ("|"),
               "Songwriter Name|Songwriter Role|Songwriter ISNI|Songwriter Publisher|Songwriter PRO|Remove Songwriter Button");

    expectRemoveButton (row.removeButton, "Remove Songwriter Button", "Remove Songwriter",
                        "Remove this songwriter from the project", { 649, 42 });

    EXPECT_EQ (row.flexBox.items.size(), 5);
    EXPECT_EQ (row.flexBox.flexDirection, juce::FlexBox::Direction::row);
    EXPECT_EQ (row.flexBox.justifyContent, juce::FlexBox::JustifyContent::spaceBetween);

    const juce::Component* line[] { &row.nameField, &row.roleBox, &row.isniField, &row.publisherField, &row.proField };

    EXPECT_EQ (line[0]->getPosition(), juce::Point<int> (16, 16));
    // The first widget starts at 16,16 and the last one ends at 768 = 784 - 16, so the padding is
    // 16 on each side.
    EXPECT_EQ (line[4]->getRight(), 768);

    for (size_t i = 1; i < std::size (line); ++i)
    {
        EXPECT_EQ (line[i]->getY(), 16);
        // spaceBetween spreads the spare width, so every gap is wider than 16.
        EXPECT_GT (line[i]->getX(), line[i - 1]->getRight() + 16);
    }

    ASSERT_EQ (row.roleBox.getNumItems(), 4);
    // Item index 3 holds the third value, because index 0 is the no-choice item.
    EXPECT_EQ (row.roleBox.getItemText (3), ZARN_SONGWRITERROLE_VALUES[2]);
}

TEST (FormWidgetRows, ContributorRowHidesPublisherAndProButKeepsTheirPlaces)
{
    ContributorCell row;

    // A new contributor row is 480x200 at the origin.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 480, 200));

    const auto role = "The contributor's role";
    const auto instrument = "The contributor's instrument";

    expectWidgets ({
        { &row.nameField, "Contributor Name", "NAME", "The contributor's name" },
        { &row.publisherField, "Contributor Publisher", "PUBLISHER", "The contributor's publisher" },
        { &row.proField, "Contributor PRO", "P.R.O.",
          "The Performers' Rights Organization the contributor is a part of (if applicable)" },
        { &row.isniField, "Contributor ISNI", "ISNI", "The contributor's ISNI number" },
        { &row.roleBox1, "Contributor Role", "ROLE", role },
        { &row.instrumentBox1, "Contributor Instrument", "INSTRUMENT", instrument },
        { &row.roleBox2, "Contributor Role 2", "ROLE", role },
        { &row.instrumentBox2, "Contributor Instrument 2", "INSTRUMENT", instrument },
        { &row.roleBox3, "Contributor Role 3", "ROLE", role },
        { &row.instrumentBox3, "Contributor Instrument 3", "INSTRUMENT", instrument },
        { &row.roleBox4, "Contributor Role 4", "ROLE", role },
        { &row.instrumentBox4, "Contributor Instrument 4", "INSTRUMENT", instrument },
    });

    // The publisher and PRO fields are hidden children: bound and filled like
    // the others, never shown.
    for (auto* hidden : { &row.publisherField, &row.proField })
    {
        EXPECT_EQ (hidden->getParentComponent(), &row);
        EXPECT_FALSE (hidden->isVisible());
    }

    // 12 widgets plus the remove button make 13 children. The flexbox holds all 12 widgets, the
    // hidden ones included, which keeps their places.
    EXPECT_EQ (row.getNumChildComponents(), 13);
    EXPECT_EQ (row.flexBox.items.size(), 12);

    expectRemoveButton (row.removeButton, "Remove Contributor Button", "Remove Contributor",
                        "Remove this contributor from the session", { 347, 170 });

    // Three columns of four: name, ISNI and two empty places; roles; instruments.
    EXPECT_EQ (row.nameField.getPosition(), juce::Point<int> (16, 16));
    EXPECT_EQ (row.isniField.getX(), 16);
    EXPECT_EQ (row.isniField.getY(), row.roleBox2.getY());
    EXPECT_EQ (row.publisherField.getBounds().getTopLeft(), juce::Point<int> (16, row.roleBox3.getY()));
    EXPECT_EQ (row.proField.getBounds().getTopLeft(), juce::Point<int> (16, row.roleBox4.getY()));

    FormComboBox* roles[] { &row.roleBox1, &row.roleBox2, &row.roleBox3, &row.roleBox4 };
    FormComboBox* instruments[] { &row.instrumentBox1, &row.instrumentBox2, &row.instrumentBox3, &row.instrumentBox4 };

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (roles[i]->getX(), roles[0]->getX());
        EXPECT_GT (roles[i]->getX(), row.nameField.getRight());
        EXPECT_EQ (instruments[i]->getY(), roles[i]->getY());
        EXPECT_GT (instruments[i]->getX(), roles[i]->getRight());
        EXPECT_TRUE (roles[i]->isEnabled());
        // Role boxes start enabled, while each instrument box starts disabled.
        EXPECT_FALSE (instruments[i]->isEnabled());
        // One more item than there are values, for the no-choice item.
        EXPECT_EQ (roles[i]->getNumItems(), ZARN_CONTRIBUTORROLE_VALUES.size() + 1);
        EXPECT_EQ (instruments[i]->getNumItems(), ZARN_CONTRIBUTORINSTRUMENT_VALUES.size() + 1);
    }

    // The remove button sits below the third column.
    EXPECT_GT (row.removeButton.getY(), row.instrumentBox4.getBottom());
    EXPECT_GE (row.removeButton.getX(), row.instrumentBox4.getX());
    EXPECT_LE (row.removeButton.getX(), row.instrumentBox4.getRight());
}

TEST (FormWidgetRows, ReportAnInvalidIsniUnderTheRowsName)
{
    struct Case { const char* name; const char* isni; const char* songwriterMessage; const char* contributorMessage; };

    // An empty name, or the caption "NAME", falls back to the row's kind in the message. An empty
    // ISNI is no input and is valid.
    const Case cases[] {
        { "", "12345", "Songwriter has an invalid ISNI", "Contributor has an invalid ISNI" },
        { "NAME", "12345", "Songwriter has an invalid ISNI", "Contributor has an invalid ISNI" },
        { "Ada Lovelace", "12345", "Ada Lovelace has an invalid ISNI", "Ada Lovelace has an invalid ISNI" },
        { "Ada", "123456789012345X", nullptr, nullptr },
        { "Ada", "1234567890123456", nullptr, nullptr },
        { "Ada", "  123456789012345X  ", nullptr, nullptr },
        { "Ada", "123456789012345x", "Ada has an invalid ISNI", "Ada has an invalid ISNI" },
        { "Ada", "123456789012345", "Ada has an invalid ISNI", "Ada has an invalid ISNI" },
        { "Ada", "12345678901234567", "Ada has an invalid ISNI", "Ada has an invalid ISNI" },
        { "Ada", "1234567-90123456", "Ada has an invalid ISNI", "Ada has an invalid ISNI" },
        { "Ada", "", nullptr, nullptr },
    };

    // A generic lambda serves both row types, since each exposes nameField, isniField and
    // validateCell.
    const auto check = [] (auto& row, const Case& c, const char* expected)
    {
        row.nameField.populate (c.name);
        typeIntoField (row.isniField, c.isni);

        const auto messages = row.validateCell();

        if (expected == nullptr)
        {
            EXPECT_TRUE (messages.isEmpty());

            // Trimmed text and a black background apply only when the ISNI holds input. An empty
            // field shows its caption instead.
            if (row.isniField.hasInput())
            {
                EXPECT_EQ (row.isniField.getText(), juce::String (c.isni).trim());
                EXPECT_EQ (backgroundOf (row.isniField), ZARN_BLACK);
            }
        }
        else
        {
            ASSERT_EQ (messages.size(), 1);
            EXPECT_EQ (messages[0], expected);
            // An invalid ISNI yields exactly one message and turns the field red.
            EXPECT_EQ (backgroundOf (row.isniField), juce::Colours::red);
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " / " + c.isni);

        SongwriterCell songwriter;
        check (songwriter, c, c.songwriterMessage);

        ContributorCell contributor;
        check (contributor, c, c.contributorMessage);
    }
}

TEST (FormWidgetRows, ShareOneCompiledIsniPattern)
{
    SongwriterCell songwriter1, songwriter2;
    ContributorCell contributor1, contributor2;

    ASSERT_NE (songwriter1.isniField.getValidator(), nullptr);
    // Pointer equality shows that every row, of either kind, uses the same compiled regex object
    // rather than one of its own.
    EXPECT_EQ (songwriter1.isniField.getValidator(), songwriter2.isniField.getValidator());
    EXPECT_EQ (songwriter1.isniField.getValidator(), contributor1.isniField.getValidator());
    EXPECT_EQ (contributor1.isniField.getValidator(), contributor2.isniField.getValidator());
}

TEST (FormWidgetRows, PaintTheirBackgroundAndRemoveButtonAsSpecified)
{
    SongwriterCell row;
    const auto image = snapshotOf (row);

    // (400, 4) lies in the row's top padding, away from every widget, so it shows the row
    // background.
    EXPECT_EQ (image.getPixelAt (400, 4), ZARN_DARK_GREY);
    // The remove button leaves the row's colour around its red text.
    EXPECT_EQ (image.getPixelAt (row.removeButton.getX() + 3, row.removeButton.getY() + 12), ZARN_DARK_GREY);
}

//==============================================================================
namespace
{
    struct CountryBox
    {
        // Fills the box through a pointer with the common countries, a separator and the full
        // list.
        CountryBox()    { populateCountriesList (&box); }

        /** The code a choice of this item stores: codes follow the item index. */
        juce::String codeOf (int itemIndex) const   { return ZARN_COUNTRY_AVS[itemIndex - 1]; }

        /** The item a stored code selects. */
        int itemFor (const juce::String& code) const  { return 1 + ZARN_COUNTRY_AVS.indexOf (code); }

        // The box under test. codeOf and itemFor convert between its item indices and the
        // ZARN_COUNTRY_AVS codes.
        FormComboBox box;
    };
}

TEST (CountryList, HoldsTheCommonCountriesASeparatorAndTheFullList)
{
    CountryBox countries;
    auto& box = countries.box;

    // 268 items, counting the no-choice item.
    ASSERT_EQ (box.getNumItems(), 268);

    juce::Array<int> separatorsAfterItem;
    int items = 0;

    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        if (it.getItem().isSeparator)
            separatorsAfterItem.add (items - 1);
        else
            ++items;
    }

    // Separators follow item 0 (no choice) and item 18, so items 1 to 18 are the common countries
    // and items 19 to 267 the full list.
    EXPECT_EQ (separatorsAfterItem, juce::Array<int> (0, 18));

    struct Case { int index; int id; const char* text; };

    // Ids match indices up to 18 and then run one ahead: index 19 has id 20, and index 267 has id
    // 268.
    const Case cases[] {
        { 0, -99, "- no choice -" },
        { 1, 1, "United States" },
        { 18, 18, "Sweden" },
        { 19, 20, "Afghanistan" },
        { 267, 268, "Zimbabwe" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (box.getItemId (c.index), c.id);
        EXPECT_EQ (box.getItemText (c.index), c.text);
    }

    juce::StringArray fullList;

    // The full list's 249 items, with empty strings and repeats removed, must leave exactly
    // numCountryNames names.
    for (int i = 19; i < 268; ++i)
        fullList.add (box.getItemText (i));

    fullList.removeEmptyStrings();
    fullList.removeDuplicates (false);
    EXPECT_EQ (fullList.size(), numCountryNames);
}

TEST (CountryList, MapsItemsToCodesByIndexNeverById)
{
    CountryBox countries;

    struct Case { int index; const char* utf8Text; const char* code; };

    // Some countries appear twice. Indices 3 and 32 are both Australia (AU), and Holland at 11 and
    // Netherlands at 175 both map to NL.
    const Case cases[] {
        { 3, "Australia", "AU" },
        { 32, "Australia", "AU" },
        { 11, "Holland", "NL" },
        { 175, "Netherlands", "NL" },
        { 58, "Canada", "CA" },
        { 59, "Cabo Verde", "CV" },
        { 20, "\xc3\x85land Islands", "AX" },
        { 76, "Cura\xc3\xa7" "ao", "CW" },
        { 267, "Zimbabwe", "ZW" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        EXPECT_EQ (countries.box.getItemText (c.index), juce::String::fromUTF8 (c.utf8Text));
        EXPECT_EQ (countries.codeOf (c.index), c.code);
    }

    // indexOf finds the first occurrence, so a code listed twice selects its common-list item:
    // "NL" gives 11 ("Holland"), not 175. A code that is not listed gives -1 + 1 = 0, the
    // no-choice item.
    EXPECT_EQ (countries.itemFor ("AU"), 3);
    EXPECT_EQ (countries.itemFor ("NL"), 11);
    EXPECT_EQ (countries.box.getItemText (countries.itemFor ("NL")), "Holland");

    // Picking the full list's "Canada" through the user's selection stores CA, not its
    // neighbour's code that the item id would give.
    countries.box.setSelectedItemIndex (58, juce::sendNotification);
    EXPECT_EQ (countries.codeOf (countries.box.getSelectedItemIndex()), "CA");
    EXPECT_NE (countries.codeOf (countries.box.getSelectedId()), "CA");
    // Delivers the pick's pending notification while the box still exists.
    pumpMessages (20);
}

TEST (CountryList, ShowsLettersBeyondAsciiAsLetters)
{
    CountryBox countries;

    struct Case { int index; juce::juce_wchar letter; int position; int length; };

    // JUCE string length and indexing count characters, not UTF-8 bytes, so position and length
    // are character counts.
    const Case cases[] {
        { 20, 0xc5, 0, 13 },    // Åland Islands
        { 73, 0xf4, 1, 12 },    // Côte dIvoire
        { 76, 0xe7, 4, 7 },     // Curaçao
        { 199, 0xe9, 1, 7 },    // Réunion
        { 203, 0xe9, 11, 16 },  // Saint Barthélemy
    };

    for (const auto& c : cases)
    {
        const auto text = countries.box.getItemText (c.index);
        SCOPED_TRACE (text);

        EXPECT_EQ (text.length(), c.length);
        EXPECT_EQ (text[c.position], c.letter);
    }
}
