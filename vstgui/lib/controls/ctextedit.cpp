/*
 * Lets the user type into a label in place. Gaining the focus copies the text into editText, key
 * presses change that copy, and losing the focus commits it. The editing flag decides whether a
 * focus loss commits, so the order in which it is cleared matters. The cursor and selection are
 * byte offsets that must stay on UTF-8 character boundaries, which the two character-stepping
 * helpers see to.
 */
#include "vstgui/lib/controls/ctextedit.h"

#include "vstgui/lib/cframe.h"

#include <algorithm>

namespace VSTGUI {

namespace {

// In UTF-8 the bytes after a character's first one have the form 10xxxxxx.
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back at least one byte, then on to the character's first byte: from offset 2, behind a
// two-byte "é", it returns 0. At 0 it stays there.
size_t previousCharacter(const std::string& s, size_t at)
{
    while (at > 0 && isContinuationByte(s[--at]))
    {
    }
    return at;
}

// Steps over one whole character; at or past the end it returns the size.
size_t nextCharacter(const std::string& s, size_t at)
{
    if (at >= s.size())
        return s.size();
    ++at;
    while (at < s.size() && isContinuationByte(s[at]))
        ++at;
    return at;
}

// Encodes one code point in one to four bytes, six bits in each following byte: 0x20AC becomes E2
// 82 AC.
std::string utf8Of(int32_t c)
{
    std::string out;
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80)
        out += static_cast<char>(u);
    else if (u < 0x800)
    {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    else if (u < 0x10000)
    {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// The colours of the text being typed: the selection behind it, the caret after it.
constexpr CColor kSelectionColor(110, 150, 230, 160);

// A one-line field takes the first line of pasted text, without control characters.
std::string singleLine(const std::string& utf8)
{
    std::string line;
    for (const char c : utf8)
    {
        // "a\r\nb" gives "a"; text that begins with a line break gives an empty string.
        if (c == '\r' || c == '\n')
            break;
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would fail
        // the test and non-ASCII letters would be lost.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            line += c;
    }
    return line;
}

} // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* l, int32_t t, const std::string& text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style)
{
    CControl::setTag(t); // before the listener: no tag-change calls while constructing
    setListener(l);
}

// Replaces the stored text but not editText, so a value that arrives during typing leaves the
// typed text alone.
void CTextEdit::setValue(float v)
{
    CTextLabel::setValue(v);
    updateText();
}

void CTextEdit::updateText()
{
    setText(formatValue(getValue()));
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const int32_t& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // The check keeps a click in a field that is already being edited from starting the edit over
    // through takeFocus.
    if (!editing)
        if (CFrame* frame = getFrame())
            frame->setFocusView(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    editing = true;
    // Kept for two uses: commit compares against it to detect a change, and Escape restores it.
    textBefore = getText();
    editText = textBefore;
    // Everything selected, so that typing replaces the old value.
    selection = 0;
    cursor = editText.size();
    invalid();
}

void CTextEdit::looseFocus()
{
    // Escape has cleared the flag by now, so its focus loss commits nothing.
    if (editing)
        commit();
}

void CTextEdit::leave()
{
    // Giving up the focus leads to looseFocus, which commits if editing is still set; that is why
    // the flag is cleared after this and not before. The comparison avoids taking the focus from
    // another view.
    if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    editing = false;
}

void CTextEdit::commit()
{
    // Cleared before the listener is told, so that a focus change made from its callback cannot
    // commit a second time.
    editing = false;
    invalid();
    if (editText == textBefore)
        return;
    beginEdit();
    // Set before valueChanged, so that the listener can read the new text with getText.
    setText(editText);
    valueChanged();
    endEdit();
}

void CTextEdit::replaceSelection(const std::string& utf8)
{
    // The cursor can lie on either side of the selection's other end, so the range is put in order
    // first.
    const size_t from = std::min(cursor, selection);
    const size_t to = std::max(cursor, selection);
    editText.replace(from, to - from, utf8);
    // Both ends land behind the inserted text: in "abcdef" with cursor 4 and selection 1,
    // inserting "X" gives "aXef" with both at 2.
    cursor = selection = from + utf8.size();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editing)
        return -1;
    const bool command = key.modifier & MODIFIER_COMMAND;
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER: leave(); return 1; // losing the focus commits
    case VKEY_ESCAPE:
        editing = false; // nothing to commit
        editText = textBefore;
        setText(textBefore);
        leave();
        return 1;
    case VKEY_BACK:
        // Without a selection, the character before the cursor is selected first, so one call
        // removes either. At the start of the text the range stays empty and nothing is removed.
        if (cursor == selection)
            selection = previousCharacter(editText, cursor);
        replaceSelection("");
        break;
    case VKEY_DELETE:
        if (cursor == selection)
            selection = nextCharacter(editText, cursor);
        replaceSelection("");
        break;
    case VKEY_LEFT:
        // Moves from the selection's lower end: with bytes 1 to 3 of "abcd" selected, the cursor
        // goes to 0. The right arrow moves from the upper end, here to 4.
        cursor = selection = previousCharacter(editText, std::min(cursor, selection));
        break;
    case VKEY_RIGHT:
        cursor = selection = nextCharacter(editText, std::max(cursor, selection));
        break;
    case VKEY_HOME: cursor = selection = 0; break;
    case VKEY_END: cursor = selection = editText.size(); break;
    case VKEY_SPACE: replaceSelection(" "); break;
    case 0:
        if (command)
        {
            const size_t from = std::min(cursor, selection);
            const size_t to = std::max(cursor, selection);
            switch (key.character)
            {
            case 'a':
            case 'A':
                selection = 0;
                cursor = editText.size();
                break;
            case 'c':
            case 'C':
                // Without a selection the clipboard keeps its content instead of being emptied.
                if (from != to && getFrame())
                    getFrame()->setClipboardText(editText.substr(from, to - from));
                break;
            case 'x':
            case 'X':
                if (from != to && getFrame())
                    getFrame()->setClipboardText(editText.substr(from, to - from));
                replaceSelection("");
                break;
            case 'v':
            case 'V':
                if (getFrame())
                    replaceSelection(singleLine(getFrame()->getClipboardText()));
                break;
            // Unknown shortcuts are reported as not handled, and typed control characters below
            // likewise.
            default: return -1;
            }
        }
        else if (key.character >= 0x20 && key.character != 0x7F)
            replaceSelection(utf8Of(key.character));
        else
            return -1;
        break;
    default: return -1;
    }
    if (immediateTextChange)
    {
        // Moved along with each edit sent, so that commit later finds no change and sends nothing
        // twice. Escape then returns to the last text sent, not to the one from before typing.
        textBefore = editText;
        beginEdit();
        setText(editText);
        valueChanged();
        endEdit();
    }
    invalid();
    return 1;
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!editing)
    {
        CTextLabel::draw(context);
        return;
    }
    // Typing shows in the field's own font, colour and alignment, over its back colour
    // so that the field stands out while it has the focus.
    const CRect& r = getViewSize();
    context->setFillColor(getBackColor());
    context->drawRect(r, kDrawFilled);
    context->setFrameColor(getFrameColor());
    context->setLineWidth(1);
    context->drawRect(r, kDrawStroked);

    context->setFont(getFont());
    const CCoord width = context->getStringWidth(editText);
    // Where the text begins, needed to place selection and caret: a field from 10 to 110 with
    // centred text 40 wide gives 10 + 50 - 20 = 40.
    CCoord x = r.left;
    if (getHoriAlign() == kCenterText)
        x = r.left + r.getWidth() / 2 - width / 2;
    else if (getHoriAlign() == kRightText)
        x = r.right - width;
    // Offsets are bytes, so positions come from measuring the text in front of them.
    const CCoord selectionFrom =
        context->getStringWidth(editText.substr(0, std::min(cursor, selection)));
    const CCoord selectionTo =
        context->getStringWidth(editText.substr(0, std::max(cursor, selection)));
    // Keeps the selection and caret of a text wider than the field inside it.
    context->pushClip(r);
    if (selection != cursor)
    {
        context->setFillColor(kSelectionColor);
        context->drawRect(CRect(x + selectionFrom, r.top + 1, x + selectionTo, r.bottom - 1),
                          kDrawFilled);
    }
    drawText(context, editText);
    const CCoord caret = x + context->getStringWidth(editText.substr(0, cursor));
    context->setFillColor(getFontColor());
    context->drawRect(CRect(caret, r.top + 2, caret + 1, r.bottom - 2), kDrawFilled);
    context->popClip();
    drawn();
}

} // namespace VSTGUI
