/*
 * The packer's arithmetic.  Each slot in turn takes a strip (its frame)
 * off one side of the master's remaining space (the cavity); an expanding
 * slot also takes its share of the space the later slots leave over.  The
 * slave then sits in its frame by fill, padding and anchor.  Every halving
 * truncates toward zero, so an odd remainder stays on the far side.
 */
#include "qvPackLayout.h"
#include "qvLang.h"
#include "qvResource.h"
#include <algorithm>
#include <climits>

static int IsVertical(const QvPackSlot *slot) { return slot->side == QV_PACK_TOP || slot->side == QV_PACK_BOTTOM; }

/* A size as a frame or request holds it: the larger sums stop at INT_MAX. */
static int Extent(long long size) { return (int)std::min<long long>(size, INT_MAX); }

/* The width and height a slot asks for, paddings and border included (in
 * 64 bits: a request may be INT_MAX). */
static long long SlotWidth(const QvPackSlot *slot) {
    return (long long)slot->reqWidth + slot->doubleBw + slot->padX + slot->iPadX;
}
static long long SlotHeight(const QvPackSlot *slot) {
    return (long long)slot->reqHeight + slot->doubleBw + slot->padY + slot->iPadY;
}

/* The size a master needs; see qvPackLayout.h.  The sums run in 64 bits
 * and the result is clamped to INT_MAX: slaves may ask for up to INT_MAX
 * each, and a wrapped sum would never match the request it led to. */
void QvPackNeededSize(const QvPackSlot *slots, int count, int border, int *widthOut, int *heightOut) {
    long long width = 2LL * border, height = 2LL * border, maxWidth = width, maxHeight = height;
    for (int i = 0; i < count; i++) {
        const QvPackSlot *slot = &slots[i];
        if (IsVertical(slot)) {
            maxWidth = std::max(maxWidth, SlotWidth(slot) + width);
            height += SlotHeight(slot);
        } else {
            maxHeight = std::max(maxHeight, SlotHeight(slot) + height);
            width += SlotWidth(slot);
        }
    }
    *widthOut = Extent(std::max(maxWidth, width));
    *heightOut = Extent(std::max(maxHeight, height));
}

/* The extra space an expanding slot (slots[first]) gets along its own
 * axis: the remaining cavity is shared among the expanding slots packed
 * along that axis, but no slot packed across it may be squeezed below its
 * own size.  horizontal: the first slot is packed left or right. */
static int Expansion(const QvPackSlot *slots, int first, int count, int cavity, int horizontal) {
    long long minExpand = cavity, remaining = cavity;
    int expanders = 0;
    for (int i = first; i < count; i++) {
        const QvPackSlot *slot = &slots[i];
        long long size = horizontal ? SlotWidth(slot) : SlotHeight(slot);
        if (IsVertical(slot) == !!horizontal) {
            minExpand = std::min(minExpand, (remaining - size) / expanders);
        } else {
            remaining -= size;
            if (slot->flags & QV_PACK_EXPAND) expanders++;
        }
    }
    minExpand = std::min(minExpand, remaining / expanders);
    return minExpand < 0 ? 0 : (int)minExpand; /* at most the cavity */
}

/* Takes size off a cavity extent; a frame larger than what is left is
 * clipped to it. */
static void TakeFromCavity(int *cavity, int *size) {
    *cavity -= *size;
    if (*cavity < 0) {
        *size += *cavity;
        *cavity = 0;
    }
}

/* Positions a w x h box by anchor inside the frame, keeping the halved
 * paddings borderX and borderY off the frame's edges. */
static void AnchorInFrame(int anchor, int frameX, int frameY, int frameWidth, int frameHeight, int w, int h,
                          int borderX, int borderY, int *x, int *y) {
    int left = frameX + borderX, centreX = frameX + (frameWidth - w) / 2, right = frameX + frameWidth - w - borderX;
    int top = frameY + borderY, centreY = frameY + (frameHeight - h) / 2, bottom = frameY + frameHeight - h - borderY;
    switch (anchor) {
    case QV_ANCHOR_N: *x = centreX; *y = top; break;
    case QV_ANCHOR_NE: *x = right; *y = top; break;
    case QV_ANCHOR_E: *x = right; *y = centreY; break;
    case QV_ANCHOR_SE: *x = right; *y = bottom; break;
    case QV_ANCHOR_S: *x = centreX; *y = bottom; break;
    case QV_ANCHOR_SW: *x = left; *y = bottom; break;
    case QV_ANCHOR_W: *x = left; *y = centreY; break;
    case QV_ANCHOR_NW: *x = left; *y = top; break;
    case QV_ANCHOR_CENTER: *x = centreX; *y = centreY; break;
    default: Zel_Panic("bad frame factor in ArrangePacking");
    }
}

/* The geometry of every slot; see qvPackLayout.h. */
void QvPackArrangeSlots(QvPackSlot *slots, int count, int border, int masterWidth, int masterHeight) {
    int cavityX = border, cavityY = border;
    int cavityWidth = masterWidth - 2 * border, cavityHeight = masterHeight - 2 * border;
    for (int i = 0; i < count; i++) {
        QvPackSlot *slot = &slots[i];
        int frameX, frameY, frameWidth, frameHeight;
        if (IsVertical(slot)) {
            frameWidth = cavityWidth;
            frameHeight = Extent(SlotHeight(slot));
            if (slot->flags & QV_PACK_EXPAND) frameHeight += Expansion(slots, i, count, cavityHeight, 0);
            TakeFromCavity(&cavityHeight, &frameHeight);
            frameX = cavityX;
            if (slot->side == QV_PACK_TOP) {
                frameY = cavityY;
                cavityY += frameHeight;
            } else {
                frameY = cavityY + cavityHeight;
            }
        } else {
            frameHeight = cavityHeight;
            frameWidth = Extent(SlotWidth(slot));
            if (slot->flags & QV_PACK_EXPAND) frameWidth += Expansion(slots, i, count, cavityWidth, 1);
            TakeFromCavity(&cavityWidth, &frameWidth);
            frameY = cavityY;
            if (slot->side == QV_PACK_LEFT) {
                frameX = cavityX;
                cavityX += frameWidth;
            } else {
                frameX = cavityX + cavityWidth;
            }
        }
        /* the old syntax puts its padding inside the slave's share */
        int borderX = slot->padX, borderY = slot->padY;
        if (slot->flags & QV_PACK_OLD_STYLE) borderX = borderY = 0;
        int w = slot->reqWidth + slot->doubleBw + slot->iPadX;
        if ((slot->flags & QV_PACK_FILL_X) || w > frameWidth - borderX) w = frameWidth - borderX;
        int h = slot->reqHeight + slot->doubleBw + slot->iPadY;
        if ((slot->flags & QV_PACK_FILL_Y) || h > frameHeight - borderY) h = frameHeight - borderY;
        AnchorInFrame(slot->anchor, frameX, frameY, frameWidth, frameHeight, w, h, borderX / 2, borderY / 2, &slot->x,
                      &slot->y);
        slot->width = w - slot->doubleBw;
        slot->height = h - slot->doubleBw;
    }
}
