/*
 * Builds one view from a set of text attributes. The class name picks a branch that constructs the
 * view with an empty rectangle, a run of apply functions copies the attributes onto it from the
 * most derived class to the base, and the generic view step comes last. Those functions share one
 * small reader that pairs the attributes with the description, which turns names into colours,
 * fonts, bitmaps and tags. An unknown class name ends in a reported problem and a null result.
 */
#include "vstgui/uidescription/uiviewfactory.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/cknob.h"
#include "vstgui/lib/controls/cmoviebitmap.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/cvumeter.h"
#include "vstgui/lib/cviewcontainer.h"

#include <cmath>
#include <functional>

namespace VSTGUI {

namespace UIViewFactory {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The attribute reading shared by the apply steps: each one reports a value that
// names nothing, and leaves the view alone where the attribute is absent.
struct Applier
{
    // Both members are borrowed, so an Applier must not outlive the createView call that builds
    // it. The description is dereferenced without a check and has to be non-null.
    const UIAttributes& a;
    const IUIDescription* d;

    // Has three outcomes: an absent attribute returns false silently, an unresolved name is
    // reported and returns false, and a resolved colour goes to the setter before true is
    // returned. The setter runs inside this call and is not kept, so the callers' lambdas can
    // capture a raw view pointer.
    bool color(const char* name, const std::function<void(const CColor&)>& set) const
    {
        const std::string* v = a.getAttributeValue(name);
        if (!v)
            return false;
        CColor c;
        if (!d->getColor(*v, c))
        {
            d->reportProblem(std::string("unknown colour '") + *v + "' in " + name);
            return false;
        }
        set(c);
        return true;
    }
    CBitmap* bitmap(const char* name) const
    {
        // A missing attribute and an empty one both give null without asking the description.
        // Callers that must tell the two apart test hasAttribute first.
        const std::string* v = a.getAttributeValue(name);
        return v && !v->empty() ? d->getBitmap(*v) : nullptr;
    }
    bool number(const char* name, double& value) const { return a.getDoubleAttribute(name, value); }
    bool flag(const char* name, bool& value) const { return a.getBooleanAttribute(name, value); }
    bool point(const char* name, CPoint& p) const { return a.getPointAttribute(name, p); }
};

void applyView(CView* view, const Applier& x)
{
    // Seeding both points from the current rectangle lets origin or size be given alone. With
    // origin 10, 20 and size 100, 30 the view spans 10, 20 to 110, 50.
    CPoint origin = view->getViewSize().getTopLeft();
    CPoint size = view->getViewSize().getSize();
    x.point("origin", origin);
    x.point("size", size);
    // False skips the invalidation, as nothing is on screen to redraw while the view is still
    // being built.
    view->setViewSize(CRect(origin, size), false);
    // Presence decides whether the background is touched at all: an empty value sets it to null,
    // while a missing attribute keeps what the view has.
    if (x.a.hasAttribute("bitmap"))
        view->setBackground(x.bitmap("bitmap"));
    bool b = false;
    if (x.flag("transparent", b))
        view->setTransparency(b);
    if (x.flag("mouse-enabled", b))
        view->setMouseEnabled(b);
    if (const std::string* tip = x.a.getAttributeValue("tooltip"))
        view->setTooltipText(*tip);
}

void applyContainer(CViewContainer* c, const Applier& x)
{
    x.color("background-color", [c](const CColor& v) { c->setBackgroundColor(v); });
    if (const std::string* style = x.a.getAttributeValue("background-color-draw-style"))
    {
        // Any value other than these two, a misspelt one included, selects filled and stroked.
        // Only a missing attribute keeps the container's own style.
        if (*style == "stroked")
            c->setBackgroundColorDrawStyle(kDrawStroked);
        else if (*style == "filled")
            c->setBackgroundColorDrawStyle(kDrawFilled);
        else
            c->setBackgroundColorDrawStyle(kDrawFilledAndStroked);
    }
}

// The tag is set first and the listener afterwards, so that nothing binds before the
// controller's verifyView has seen the finished control.
void applyControl(CControl* c, const Applier& x, IController* controller)
{
    double v = 0;
    if (x.number("default-value", v))
        c->setDefaultValue(static_cast<float>(v));
    if (x.number("min-value", v))
        c->setMin(static_cast<float>(v));
    if (x.number("max-value", v))
        c->setMax(static_cast<float>(v));
    if (x.number("wheel-inc-value", v))
        c->setWheelInc(static_cast<float>(v));
    if (const std::string* name = x.a.getAttributeValue("control-tag"))
    {
        // A result of -1 means the name has no tag, and then both the present tag and the listener
        // stay as they are.
        const int32_t tag = x.d->getTagForName(*name);
        if (tag != -1)
        {
            // Clearing the listener first means that no listener is attached while the tag
            // changes. The new one is looked up by the tag's name, not its number, and without a
            // controller the control is left with none.
            c->setListener(nullptr);
            c->setTag(tag);
            if (controller)
                c->setListener(controller->getControlListener(*name));
        }
    }
}

void applyParamDisplay(CParamDisplay* p, const Applier& x)
{
    if (const std::string* name = x.a.getAttributeValue("font"))
    {
        // Filled in by the lookup and used only when that succeeds, so an unknown name keeps the
        // display's existing font.
        CFontDesc font;
        if (x.d->getFont(*name, font))
            p->setFont(font);
        else
            x.d->reportProblem("unknown font '" + *name + "'");
    }
    x.color("font-color", [p](const CColor& c) { p->setFontColor(c); });
    x.color("back-color", [p](const CColor& c) { p->setBackColor(c); });
    x.color("frame-color", [p](const CColor& c) { p->setFrameColor(c); });
    x.color("shadow-color", [p](const CColor& c) { p->setShadowColor(c); });
    CPoint point;
    if (x.point("text-inset", point))
        p->setTextInset(point);
    if (x.point("background-offset", point))
        p->setBackOffset(point);
    bool b = false;
    if (x.flag("font-antialias", b))
        p->setAntialias(b);
    // The comparison is exact, so "Left" with a capital centres the text just as "center" does.
    if (const std::string* align = x.a.getAttributeValue("text-alignment"))
        p->setHoriAlign(*align == "left"    ? kLeftText
                        : *align == "right" ? kRightText
                                            : kCenterText);
    double v = 0;
    if (x.number("round-rect-radius", v))
        p->setRoundRectRadius(v);
    if (x.number("frame-width", v))
        p->setFrameWidth(v);
    // The cast drops the fraction, so 2.9 gives a precision of 2.
    if (x.number("value-precision", v))
        p->setPrecision(static_cast<int32_t>(v));
    struct StyleFlag
    {
        const char* name;
        int32_t bit;
    };
    // Maps each boolean attribute to one bit of the display's style mask; a further style
    // attribute needs only a row here.
    static const StyleFlag kFlags[] = {
        {"style-3D-in", CParamDisplay::k3DIn},
        {"style-3D-out", CParamDisplay::k3DOut},
        {"style-no-frame", CParamDisplay::kNoFrame},
        {"style-no-draw", CParamDisplay::kNoDrawStyle},
        {"style-no-text", CParamDisplay::kNoTextStyle},
        {"style-shadow-text", CParamDisplay::kShadowText},
        {"style-round-rect", CParamDisplay::kRoundRectStyle},
    };
    // Starts from the present mask so that bits without an attribute survive. A mask of 5 with bit
    // 4 switched off becomes 1, and with bit 2 switched on becomes 7.
    int32_t style = p->getStyle();
    for (const StyleFlag& f : kFlags)
        if (x.flag(f.name, b))
            style = b ? (style | f.bit) : (style & ~f.bit);
    p->setStyle(style);
}

void applyTextLabel(CTextLabel* l, const Applier& x)
{
    if (const std::string* title = x.a.getAttributeValue("title"))
        l->setText(*title);
}

void applyTextEdit(CTextEdit* e, const Applier& x)
{
    bool b = false;
    if (x.flag("immediate-text-change", b))
        e->setImmediateTextChange(b);
}

void applyOptionMenu(COptionMenu* m, const Applier& x)
{
    bool b = false;
    if (x.flag("menu-popup-style", b))
        m->setPopupStyle(b);
    if (x.flag("menu-check-style", b))
        m->setCheckStyle(b);
}

void applyAnimKnob(CAnimKnob* k, const Applier& x)
{
    double v = 0;
    // Angles are written in degrees and the knob takes radians: 135 becomes about 2.356 and 270
    // about 4.712.
    if (x.number("angle-start", v))
        k->setStartAngle(static_cast<float>(v / 180.0 * kPi));
    if (x.number("angle-range", v))
        k->setRangeAngle(static_cast<float>(v / 180.0 * kPi));
    if (x.number("value-inset", v))
        k->setInsetValue(v);
    if (x.number("zoom-factor", v))
        k->setZoomFactor(static_cast<float>(v));
    if (x.number("height-of-one-image", v))
        k->setHeightOfOneImage(v);
    if (x.number("sub-pixmaps", v))
        k->setNumSubPixmaps(static_cast<int32_t>(v));
}

void applyMovieBitmap(CMovieBitmap* m, const Applier& x)
{
    double v = 0;
    // The frame height and count are in place before applyView hands over the bitmap, since
    // createView runs that step last.
    if (x.number("height-of-one-image", v))
        m->setHeightOfOneImage(v);
    if (x.number("sub-pixmaps", v))
        m->setNumSubPixmaps(static_cast<int32_t>(v));
}

void applyVuMeter(CVuMeter* m, const Applier& x)
{
    if (x.a.hasAttribute("off-bitmap"))
        m->setOffBitmap(x.bitmap("off-bitmap"));
    // Every value except the exact word "horizontal" gives a vertical meter; a missing attribute
    // leaves the constructed style.
    if (const std::string* o = x.a.getAttributeValue("orientation"))
        m->setStyle(*o == "horizontal" ? CVuMeter::kHorizontal : CVuMeter::kVertical);
    double v = 0;
    if (x.number("num-led", v))
        m->setNbLed(static_cast<int32_t>(v));
    if (x.number("decrease-step-value", v))
        m->setDecreaseStepValue(static_cast<float>(v));
}

} // namespace

CView* createView(const UIAttributes& attributes, const IUIDescription* description,
                  IController* controller)
{
    // A missing class attribute falls back to a plain container, but an empty one does not: it
    // matches no branch and is reported as unknown.
    const std::string* classAttribute = attributes.getAttributeValue("class");
    const std::string className = classAttribute ? *classAttribute : "CViewContainer";
    const Applier x{attributes, description};
    // A placeholder for the constructors; the real position and size arrive in applyView.
    const CRect empty(0, 0, 0, 0);

    // Each class applies its own attributes, then its bases' down to CView.
    CView* view = nullptr;
    if (className == "CView")
        view = new CView(empty);
    else if (className == "CViewContainer")
    {
        auto* c = new CViewContainer(empty);
        applyContainer(c, x);
        view = c;
    }
    else if (className == "CTextLabel" || className == "CTextEdit" || className == "CParamDisplay")
    {
        // Held as the common base so that the display and control steps are written once for all
        // three classes. The title applies only to the label and the edit field, which is a label
        // too.
        CParamDisplay* p = nullptr;
        if (className == "CTextEdit")
        {
            auto* e = new CTextEdit(empty, nullptr, -1);
            applyTextEdit(e, x);
            applyTextLabel(e, x);
            p = e;
        }
        else if (className == "CTextLabel")
        {
            auto* l = new CTextLabel(empty);
            applyTextLabel(l, x);
            p = l;
        }
        else
            p = new CParamDisplay(empty);
        applyParamDisplay(p, x);
        applyControl(p, x, controller);
        view = p;
    }
    else if (className == "COptionMenu")
    {
        auto* m = new COptionMenu(empty, nullptr, -1);
        applyOptionMenu(m, x);
        applyParamDisplay(m, x);
        applyControl(m, x, controller);
        view = m;
    }
    else if (className == "CAnimKnob")
    {
        auto* k = new CAnimKnob(empty, nullptr, -1, nullptr);
        applyAnimKnob(k, x);
        applyControl(k, x, controller);
        view = k;
    }
    else if (className == "COnOffButton")
    {
        auto* b = new COnOffButton(empty, nullptr, -1, nullptr);
        applyControl(b, x, controller);
        view = b;
    }
    else if (className == "CMovieBitmap")
    {
        auto* m = new CMovieBitmap(empty, nullptr, -1, nullptr);
        applyMovieBitmap(m, x);
        applyControl(m, x, controller);
        view = m;
    }
    else if (className == "CVuMeter")
    {
        // Both bitmaps start as null: applyVuMeter supplies the off bitmap, and the shared
        // "bitmap" attribute is handled later by applyView.
        auto* m = new CVuMeter(empty, nullptr, nullptr, 100);
        applyVuMeter(m, x);
        applyControl(m, x, controller);
        view = m;
    }
    else
    {
        // Reached before anything is allocated, so the null return leaves no view to release.
        description->reportProblem("unknown view class '" + className + "'");
        return nullptr;
    }
    // Must stay after the class branches, which have set frame heights and counts by now. The
    // caller receives the new view together with its initial reference.
    applyView(view, x);
    return view;
}

} // namespace UIViewFactory

} // namespace VSTGUI
