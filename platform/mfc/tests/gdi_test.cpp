/*
 * Tests the GDI wrappers. Selecting each object type into a memory DC hands back a wrapper of what
 * it replaced, and selecting that back restores the context. One wrapper stands for each handle,
 * and an owning wrapper deletes its handle unless it is detached.
 */
#include "mfc/bitmap.h"
#include "mfc/brush.h"
#include "mfc/dc.h"
#include "mfc/font.h"
#include "mfc/pen.h"

#include <gtest/gtest.h>

#include <functional>

TEST(GdiTest, SelectionHandsBackWhatRestoresTheContext) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    CBrush brush;
    CFont font;
    CPen pen;
    struct Case {
        CGdiObject* object;
        UINT type;
        // Each case casts to its concrete type, so the matching SelectObject overload is called.
        std::function<CGdiObject*(CGdiObject*)> select;
    } cases[] = {
        {&bitmap, OBJ_BITMAP, [&](CGdiObject* o) { return dc.SelectObject(static_cast<CBitmap*>(o)); }},
        {&brush, OBJ_BRUSH, [&](CGdiObject* o) { return dc.SelectObject(static_cast<CBrush*>(o)); }},
        {&font, OBJ_FONT, [&](CGdiObject* o) { return dc.SelectObject(static_cast<CFont*>(o)); }},
        {&pen, OBJ_PEN, [&](CGdiObject* o) { return dc.SelectObject(static_cast<CPen*>(o)); }},
    };
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
    LOGFONTW description{};
    description.lfHeight = 12;
    ASSERT_TRUE(font.CreateFontIndirect(&description));
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(4, 5, 6)));
    for (const Case& c : cases) {
        HGDIOBJ original = GetCurrentObject(dc, c.type);
        CGdiObject* previous = c.select(c.object);
        ASSERT_NE(nullptr, previous) << c.type;
        EXPECT_EQ(original, previous->m_hObject) << c.type;
        EXPECT_EQ(c.object->m_hObject, GetCurrentObject(dc, c.type)) << c.type;
        CGdiObject* ours = c.select(previous);
        EXPECT_EQ(c.object->m_hObject, ours->m_hObject) << c.type;
        EXPECT_EQ(original, GetCurrentObject(dc, c.type)) << c.type << ": the context is as before";
        EXPECT_EQ(previous, c.select(c.object)) << c.type << ": one wrapper per handle";
        // Selects the original back, so the next case and the DC's deletion find the context as it
        // started.
        c.select(previous);
    }
    // The wrappers never delete what they wrap.
    EXPECT_NE(0u, GetObjectType(GetCurrentObject(dc, OBJ_BITMAP)));
    EXPECT_NE(0u, GetObjectType(GetStockObject(BLACK_PEN)));
}

TEST(GdiTest, ObjectDeletesWhatItOwnsUnlessDetached) {
    HGDIOBJ deleted = nullptr;
    HGDIOBJ kept = nullptr;
    {
        CBrush owner(RGB(9, 9, 9));
        deleted = owner.m_hObject;
        CBrush detached(RGB(8, 8, 8));
        kept = detached.Detach();
        EXPECT_EQ(nullptr, detached.m_hObject);
        CBrush attached;
        // Attach refuses a null handle, and a wrapper that already holds one refuses another.
        EXPECT_FALSE(attached.Attach(nullptr));
        EXPECT_TRUE(attached.Attach(CreateSolidBrush(RGB(7, 7, 7))));
        EXPECT_FALSE(attached.Attach(kept)) << "already holds one";
    }
    // The owning brush was deleted when it left scope, so its handle no longer names an object;
    // the detached one still exists and is deleted by hand.
    EXPECT_EQ(0u, GetObjectType(deleted));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(kept));
    DeleteObject(kept);
}
