/*
 * Builds the credits editor: it creates and sizes every widget, registers the editor as their
 * listener, places them through four flex boxes at fixed coordinates, and paints the black bands
 * and the "+" square. The constructor holds the processor's document lock from the moment it binds
 * boundDocument to the end of the body, so the nodes it creates and the first populateForm run
 * under that lock. Every document accessor goes through formDocument, so project, recording, work
 * and list lookups all land in the bound document. The destructor writes pending input into that
 * document under the same lock before the look-and-feel is cleared.
 */
#include "PluginEditor.h"

#include "../XmlAccess.h"
#include "../ZarnConstants.h"
#include "../ZarnTables.h"
#include "CountryList.h"

#include <BinaryData.h>

namespace
{
    // The margin on every side of each flex item, and also the gap between the import and export
    // buttons, so 64 + 8 puts the export button at x 72.
    constexpr float flexMargin = 8.0f;

    void setUpFlexBox (juce::FlexBox& box,
                       juce::FlexBox::Direction direction,
                       juce::FlexBox::Wrap wrap,
                       juce::FlexBox::AlignContent alignContent,
                       juce::FlexBox::AlignItems alignItems,
                       juce::FlexBox::JustifyContent justifyContent)
    {
        box.flexDirection = direction;
        box.flexWrap = wrap;
        box.alignContent = alignContent;
        box.alignItems = alignItems;
        box.justifyContent = justifyContent;
    }

    // The item copies the component's current size, so the component must be sized before this
    // call; addWidget sets the size first for this reason. A shrink of zero keeps the width and
    // height fixed, so a full row makes the box wrap instead of squeezing its items.
    juce::FlexItem makeFlexItem (juce::Component& component)
    {
        juce::FlexItem item (component);
        item.margin = juce::FlexItem::Margin (flexMargin);
        item.flexShrink = 0.0f;
        item.alignSelf = juce::FlexItem::AlignSelf::autoAlign;
        item.width = (float) component.getWidth();
        item.height = (float) component.getHeight();
        return item;
    }

    // The date pattern only says where the digits go; a reader of xs:dateTime
    // also wants a day that the calendar has, and a time that a clock shows.
    // Takes a text that matched the pattern.
    bool isCalendarDateTime (const juce::String& text)
    {
        // Reads the two characters at start as a number; the text already matched the pattern, so
        // they are digits. The date sits at offsets 0 (year), 5 (month) and 8 (day).
        const auto twoDigits = [&text] (int start) { return text.substring (start, start + 2).getIntValue(); };

        const auto year = text.substring (0, 4).getIntValue();
        const auto month = twoDigits (5);
        const auto day = twoDigits (8);

        // Rejects year 0000, month 00 or 13 and above, and day 00 before the month table is
        // indexed, so month - 1 stays within 0..11.
        if (year < 1 || month < 1 || month > 12 || day < 1)
            return false;

        // Gregorian rule: 2000 is a leap year because 2000 % 400 == 0, while 1900 is not because
        // 1900 % 100 == 0 and 1900 % 400 != 0, so February gets 28 days.
        const auto leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        const int daysInMonth[] { 31, leapYear ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

        if (day > daysInMonth[month - 1])
            return false;

        // The time of day, then the difference from UTC: hours, minutes, seconds each.
        for (auto start = 11; start < text.length(); start += 9)
            if (twoDigits (start) > 23 || twoDigits (start + 3) > 59 || twoDigits (start + 6) > 59)
                return false;

        // Length 10 (date only) skips the loop; length 19 checks the time at 11; length 28 also
        // checks the offset at 20, because the sign sits at 19. The offset is held to the same
        // 23:59:59 limits as the time.
        return true;
    }
}

//==============================================================================
TalvenorAudioProcessorEditor::TalvenorAudioProcessorEditor (TalvenorAudioProcessor& processorToEdit)
    : AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      prompts (UserPrompts::createDefault())
{
    // Explicit, not inherited: a host window (the Standalone app's among them)
    // may draw itself in another look.
    setLookAndFeel (&processorRef.getTheme());

    // The lock covers the rest of the constructor, including the nodes that getCurrentProject and
    // getCurrentSoundRecording create and the populateForm call at the end. boundDocument must be
    // set before any of these, or formDocument's assertion fires.
    const juce::ScopedLock sl (processorRef.getDocumentLock());
    boundDocument = processorRef.getDocument();

    // Passing a null box adds the field to the editor without a flex item; resized then places it
    // by hand, as it does for the session comments.
    auto setUpField = [this] (FormField& field, const juce::String& name, int width,
                              const juce::String& placeholder, const juce::String& tooltip, juce::FlexBox* box)
    {
        field.setPlaceholder (placeholder);
        field.setTooltip (tooltip);
        field.addListener (this);
        addWidget (field, name, width, 25, box);
    };

    // Item ids start at 1 because a JUCE combo box uses id 0 for "nothing selected". Every box
    // made here goes into sessionBox at 125 by 25.
    auto setUpBox = [this] (FormComboBox& comboBox, const juce::String& name, const juce::String& placeholder,
                            const juce::String& tooltip, const juce::StringArray* items)
    {
        comboBox.setPlaceholder (placeholder);

        if (items != nullptr)
            comboBox.addItemList (*items, 1);

        comboBox.setTooltip (tooltip);
        comboBox.addListener (this);
        addWidget (comboBox, name, 125, 25, &sessionBox);
    };

    auto setUpToggle = [this] (juce::ToggleButton& toggle, const juce::String& name, const juce::String& text,
                               const juce::String& tooltip, juce::FlexBox& box)
    {
        toggle.setButtonText (text);
        toggle.setTooltip (tooltip);
        toggle.addListener (this);
        addWidget (toggle, name, 125, 25, &box);
    };

    // Project block.
    getCurrentProject();
    // With wrap, the 800-wide comments field cannot share a line with the four 125-wide fields, so
    // it moves onto its own line.
    setUpFlexBox (projectBox, juce::FlexBox::Direction::row, juce::FlexBox::Wrap::wrap,
                  juce::FlexBox::AlignContent::flexStart, juce::FlexBox::AlignItems::flexStart,
                  juce::FlexBox::JustifyContent::spaceBetween);

    setUpField (projectArtist, "Project Artist", 125, "ARTIST", "The project artist", &projectBox);
    setUpField (projectTitle, "Project Title", 125, "PROJECT", "The project title", &projectBox);
    setUpField (projectLabel, "Project Label", 125, "RECORD LABEL",
                "The project's associated record label or media company", &projectBox);
    setUpField (projectId, "Project ID", 125, "PROJECT ID", "The project's identifier", &projectBox);
    setUpField (projectComments, "Project Comments", 800, "PROJECT COMMENTS", "Comments about the project", &projectBox);

    // Session tabs, with the "+" square beside the bar's right end, clear of
    // the last tab and of the bar's own overflow button.
    newTabButton.setName ("New Tab Button");
    newTabButton.setSize (32, 32);

    tabBar.setName ("Tab Bar");
    // The bar is 818 wide, so the 32-wide "+" square placed at its right edge ends at 850, the
    // editor's width.
    tabBar.setBounds (0, 93, 850 - newTabButton.getWidth(), 32);
    tabBar.addChangeListener (this);
    addAndMakeVisible (tabBar);

    // The square is a plain Component; its clicks reach the editor through mouseUp, and
    // paintOverChildren draws it.
    newTabButton.setTopLeftPosition (tabBar.getRight(), tabBar.getY());
    newTabButton.addMouseListener (this, false);
    addAndMakeVisible (newTabButton);

    // Recording block.
    findOrCreateChild (getCurrentSoundRecording(), "Title");
    setUpFlexBox (recordingBox, juce::FlexBox::Direction::row, juce::FlexBox::Wrap::wrap,
                  juce::FlexBox::AlignContent::spaceBetween, juce::FlexBox::AlignItems::center,
                  juce::FlexBox::JustifyContent::spaceBetween);

    setUpField (recordingTitle, "Recording Title", 125, "TITLE", "The title of this session's recording", &recordingBox);
    setUpField (recordingSubtitle, "Recording Subtitle", 125, "SUBTITLE",
                "The subtitle of this session's recording", &recordingBox);

    recordingDuration.setPlaceholder ("DURATION");
    // Only the shape HH:MM:SS is checked here; no range check like the session date's follows, so
    // 99:99:99 passes.
    recordingDuration.setValidator (std::make_unique<std::regex> (R"((\d{2}:){2}\d{2})"));
    recordingDuration.setTooltip ("The duration of this session's recording");
    recordingDuration.addListener (this);
    addWidget (recordingDuration, "Recording Duration", 75, 25, &recordingBox);

    recordingIsrc.setPlaceholder ("ISRC");
    // Twelve characters: two letters, three letters or digits, then seven digits.
    recordingIsrc.setValidator (std::make_unique<std::regex> ("[a-zA-Z]{2}[a-zA-Z0-9]{3}[0-9]{7}"));
    recordingIsrc.setTooltip ("The ISRC of this session's recording");
    recordingIsrc.addListener (this);
    addWidget (recordingIsrc, "Recording ISRC", 125, 25, &recordingBox);

    setUpToggle (recordingContainsSamples, "Recording Contains Samples", "Contains Samples",
                 "Whether or not this session's recording contains samples", recordingBox);
    setUpField (recordingComments, "Recording Comments", 800, "RECORDING COMMENTS",
                "Comments about this session's recording", &recordingBox);

    // Songwriter list.
    songwriterList.setName ("Recording Viewport");
    // The recording and session flex rectangles in resized are computed from this list's position
    // and height, so moving it moves both blocks.
    songwriterList.setSize (800, 88);
    songwriterList.setTopLeftPosition (16, 230);
    addAndMakeVisible (songwriterList);

    // Session block, in three columns.
    setUpFlexBox (sessionBox, juce::FlexBox::Direction::column, juce::FlexBox::Wrap::wrap,
                  juce::FlexBox::AlignContent::spaceBetween, juce::FlexBox::AlignItems::flexStart,
                  juce::FlexBox::JustifyContent::flexStart);

    sessionDate.setPlaceholder ("DATE");
    // Accepts a date alone, a date with a time, or both plus a signed hh:mm:ss offset; the value
    // check then applies the calendar and clock limits the pattern cannot express.
    sessionDate.setValidator (std::make_unique<std::regex> (R"(\d{4}(-\d{2}){2}(T\d{2}(:\d{2}){2}((\+|-)\d{2}(:\d{2}){2})?)?)"));
    sessionDate.setValueCheck (isCalendarDateTime);
    sessionDate.setColour (juce::Label::textColourId, ZARN_GREY);
    sessionDate.setTooltip ("The date the session took place");
    sessionDate.addListener (this);
    addWidget (sessionDate, "Session Name", 125, 25, &sessionBox);

    setUpField (sessionVenue, "Session Venue", 125, "VENUE", "The venue where the session took place", &sessionBox);
    setUpField (sessionLocation, "Session Location", 125, "LOCATION", "The location of the session venue", &sessionBox);
    setUpBox (sessionBitDepth, "Session Bit Depth", "BIT DEPTH", "The bit depth of the session", &ZARN_SESSIONBITDEPTH_VALUES);
    setUpBox (sessionFrameRate, "Session Frame Rate", "FRAME RATE", "The frame rate of the session", &ZARN_SESSIONFRAMERATE_VALUES);
    setUpBox (sessionDataCarrier, "Session Data Carrier", "DATA CARRIER", "The storage device used for the session",
              &ZARN_SESSIONDATACARRIER_VALUES);
    bindTable (sessionDataCarrier, ZARN_SESSIONDATACARRIER_AVS);
    setUpBox (sessionType, "Session Type", "SESSION TYPE", "The type of the session", &ZARN_SESSIONTYPE_VALUES);
    setUpField (sessionRoom, "Session Room", 125, "ROOM", "The room of the venue the session took place in", &sessionBox);

    sessionCountry.setPlaceholder ("COUNTRY");
    // The country names are filled in before the code table is bound, as with the boxes above.
    populateCountriesList (&sessionCountry);
    bindTable (sessionCountry, ZARN_COUNTRY_AVS);
    sessionCountry.setTooltip ("The country the session took place in");
    sessionCountry.addListener (this);
    addWidget (sessionCountry, "Session Country", 125, 25, &sessionBox);

    setUpBox (sessionSampleRate, "Session Sample Rate", "SAMPLE RATE", "The sample rate of the session",
              &ZARN_SESSIONSAMPLERATE_VALUES);
    setUpToggle (sessionDropFrame, "Session Drop Frame", "Drop Frame", "Is the timecode drop frame?", sessionBox);
    // In column direction with wrap, each 25-high item takes 41 pixels with its margins, so the
    // 255-high box holds six per column. The eleven small widgets fill two columns, and the
    // 246-pixel list needs a third.
    addWidget (contributorList, "Contributor Viewport", 495, 230, &sessionBox);

    // Not in a flex box; resized puts it 16 pixels below the contributor list.
    setUpField (sessionComments, "Session Comments", 800, "SESSION COMMENTS", "Comments about the session", nullptr);

    // Bottom bar.
    setUpFlexBox (footerBox, juce::FlexBox::Direction::row, juce::FlexBox::Wrap::noWrap,
                  juce::FlexBox::AlignContent::center, juce::FlexBox::AlignItems::center,
                  juce::FlexBox::JustifyContent::spaceBetween);

    // These buttons are not added as Button listeners; their clicks arrive through the editor's
    // mouse listener and mouseUp.
    auto setUpCommandButton = [this] (juce::TextButton& button, const juce::String& name, const juce::String& text,
                                      const juce::String& tooltip, int width)
    {
        button.setName (name);
        button.setSize (width, 24);
        button.setButtonText (text);
        button.setTooltip (tooltip);
        button.addMouseListener (this, false);
    };

    setUpCommandButton (importButton, "Import Button", "IMPORT", "Import a RIN file", 64);
    importButton.setColour (juce::TextButton::buttonColourId, ZARN_ORANGE);
    setUpCommandButton (exportButton, "Export Button", "EXPORT", "Export a RIN or PDF file", 64);
    exportButton.setColour (juce::TextButton::buttonColourId, ZARN_ORANGE);

    buttonGroup.setName ("Button Group");
    // 64 + 64 + 8 = 136 wide, with the export button at 72 so that the gap matches flexMargin.
    buttonGroup.setSize ((int) ((float) (importButton.getWidth() + exportButton.getWidth()) + flexMargin), 24);
    importButton.setTopLeftPosition (0, 0);
    exportButton.setTopLeftPosition (72, 0);
    buttonGroup.addAndMakeVisible (importButton);
    buttonGroup.addAndMakeVisible (exportButton);
    addAndMakeVisible (buttonGroup);
    // Only the button group and the logo are footer flex items; the version label and the remove
    // button are placed in resized.
    footerBox.items.add (makeFlexItem (buttonGroup));

    versionLabel.setText ("v" + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setSize (64, 24);
    addAndMakeVisible (versionLabel);

    setUpCommandButton (removeSessionButton, "Remove Session Button", "Remove Session",
                        "Remove the current session from the project", 116);
    removeSessionButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
    removeSessionButton.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    addAndMakeVisible (removeSessionButton);

    const auto logo = juce::ImageCache::getFromMemory (BinaryData::talvenorlogowhite_png, BinaryData::talvenorlogowhite_pngSize);
    // The same image with no overlay in all three states, so hovering or pressing does not change
    // how the logo looks.
    logoButton.setImages (true, true, true,
                          logo, 1.0f, juce::Colours::transparentWhite,
                          logo, 1.0f, juce::Colours::transparentWhite,
                          logo, 1.0f, juce::Colours::transparentWhite,
                          0.0f);
    logoButton.setName ("Talvenor Logo Button");
    logoButton.setSize (185, 34);
    logoButton.addMouseListener (this, false);
    addAndMakeVisible (logoButton);
    footerBox.items.add (makeFlexItem (logoButton));

    // List titles, attached above their lists.
    auto setUpTitle = [this] (juce::Label& title, const juce::String& name, const juce::String& text, FormViewport& list)
    {
        title.setText (text, juce::dontSendNotification);
        title.setJustificationType (juce::Justification::left);
        title.setColour (juce::Label::textColourId, ZARN_GREY);
        title.setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
        title.setName (name);
        title.setSize (125, 25);
        // Attached with onLeft false, the title sits above the list and follows it; resized
        // narrows it afterwards.
        title.attachToComponent (&list, false);
        title.addMouseListener (this, false);
        addAndMakeVisible (title);
    };

    setUpTitle (contributorListTitle, "Contributor Viewport Title", "Contributors +", contributorList);
    setUpTitle (songwriterListTitle, "Songwriter Viewport Title", "Songwriters +", songwriterList);

    setResizable (false, false);
    // Every hard-coded coordinate in this file assumes this fixed 850 by 670 size.
    setSize (850, 670);

    // populating starts true in its declaration and so covers all the setup above; it is cleared
    // before the first fill.
    populating = false;

    // A document without a session gets its first one here.
    populateForm();
}

TalvenorAudioProcessorEditor::~TalvenorAudioProcessorEditor()
{
    // Closing the window keeps what was being typed or picked.
    {
        const juce::ScopedLock sl (processorRef.getDocumentLock());
        // A null filter makes findBound return every component below the editor, bound or not, so
        // each widget's pending text or pick is written in.
        commitPendingInput (findBound ({ this }, nullptr));
    }

    // Cleared after the lock is released and before the editor dies, so no child keeps pointing at
    // the processor's theme.
    setLookAndFeel (nullptr);
}

void TalvenorAudioProcessorEditor::addWidget (juce::Component& widget, const juce::String& name,
                                              int width, int height, juce::FlexBox* box)
{
    widget.setName (name);
    // The size is set before the flex item is made, because makeFlexItem copies the current width
    // and height.
    widget.setSize (width, height);
    addAndMakeVisible (widget);

    if (box != nullptr)
        box->items.add (makeFlexItem (widget));
}

void TalvenorAudioProcessorEditor::setUserPrompts (std::unique_ptr<UserPrompts> newPrompts)
{
    // A null argument is ignored outside debug builds, so prompts is never null and getUserPrompts
    // can dereference it.
    jassert (newPrompts != nullptr);

    if (newPrompts != nullptr)
        prompts = std::move (newPrompts);
}

//==============================================================================
void TalvenorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setColour (ZARN_BLACK);
    // The black band spans the full 850 width, so it also lies behind the "+" square to the right
    // of the bar.
    g.fillRect (tabBar.getX(), tabBar.getY(), 850, tabBar.getHeight());

    for (auto* list : { &contributorList, &songwriterList })
        g.fillRoundedRectangle (list->getBounds().toFloat().expanded (1.0f), 7.0f);

    g.setColour (ZARN_BLACK);
    // A strip from y 632 with height 345 reaches past the 670 bottom edge, and the graphics
    // context clips the excess.
    g.fillRect (0, 632, 850, 345);
}

void TalvenorAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const auto square = newTabButton.getBounds();
    g.fillRect (square);

    const auto x = square.getX(), y = square.getY(), w = square.getWidth(), h = square.getHeight();

    g.setColour (ZARN_GREY);
    // With the 32 by 32 square, w / 3 = 10, so both strokes of the plus run from 10 to 22 within
    // it, crossing at 16.
    g.drawLine ((float) (x + w / 2), (float) (y + h / 3), (float) (x + w / 2), (float) (y + h - h / 3), 2.0f);
    g.drawLine ((float) (x + w / 3), (float) (y + h / 2), (float) (x + w - w / 3), (float) (y + h / 2), 2.0f);
}

void TalvenorAudioProcessorEditor::resized()
{
    // The tab bar ends at 93 + 32 = 125, so the recording block starts at 137; the songwriter list
    // ends at 318, so the session block starts at 338.
    projectBox.performLayout (juce::Rectangle<int> (8, 4, 816, 255));
    recordingBox.performLayout (juce::Rectangle<int> (8, tabBar.getY() + tabBar.getHeight() + 12, 816, 74));
    sessionBox.performLayout (juce::Rectangle<int> (8, songwriterList.getY() + songwriterList.getHeight() + 20, 816, 255));
    footerBox.performLayout (juce::Rectangle<int> (0, 636, 850, 46));

    // The export button's x is relative to buttonGroup, so this gives 72 + 64 + 12 = 148. The
    // footer's margin places the group at x 8, ending at 144, so the label sits just to its right.
    versionLabel.setTopLeftPosition (exportButton.getX() + exportButton.getWidth() + 12, 640);
    sessionComments.setTopLeftPosition (16, contributorList.getY() + contributorList.getHeight() + 16);
    // A centre x of 425 is half of 850; the centre y of 640 + 12 puts the 24-high button's top at
    // 640.
    removeSessionButton.setCentrePosition (425, 640 + removeSessionButton.getHeight() / 2);

    // Attached titles take their list's width; narrow them to their text.
    const auto font = contributorListTitle.getFont();

    // Both titles are set up with the same settings, so the contributor title's font measures
    // either text.
    for (auto* title : { &contributorListTitle, &songwriterListTitle })
        title->setSize (font.getStringWidth (title->getText()), title->getHeight());
}

//==============================================================================
juce::XmlElement& TalvenorAudioProcessorEditor::formDocument()
{
    // Only a fill binds the form; nothing reads or writes while it is detached.
    jassert (boundDocument != nullptr);
    // In a release build an unbound form falls back to the processor's document instead of
    // dereferencing null.
    return boundDocument != nullptr ? *boundDocument : *processorRef.getDocument();
}

juce::XmlElement* TalvenorAudioProcessorEditor::findOrCreateList (const juce::String& tag)
{
    return findOrCreateChild (&formDocument(), tag);
}

juce::XmlElement* TalvenorAudioProcessorEditor::getCurrentProject()
{
    return findOrCreateChild (findOrCreateList ("ProjectList"), "Project");
}

juce::XmlElement* TalvenorAudioProcessorEditor::getCurrentSoundRecording()
{
    return findOrCreateChild (findOrCreateList ("ResourceList"), "SoundRecording");
}

juce::XmlElement* TalvenorAudioProcessorEditor::getCurrentMusicalWork()
{
    // A work that findCurrentMusicalWork picks takes precedence; otherwise the first MusicalWork
    // of the MusicalWorkList is used, created when missing.
    if (auto* work = findCurrentMusicalWork (formDocument()))
        return work;

    return findOrCreateChild (findOrCreateList ("MusicalWorkList"), "MusicalWork");
}

juce::XmlElement* TalvenorAudioProcessorEditor::getCurrentSession() const
{
    // The session is whatever node the current tab's button is bound to; when there is no button
    // at that index, the result is null.
    if (auto* button = tabBar.getTabButton (tabBar.getCurrentTabIndex()))
        return boundNode (*button);

    return nullptr;
}
