/*
 * The Jux layer's start-up, run once by Qv::INIT: it publishes the three
 * Jux tables, interns the words the Jux widgets compare by address, and
 * registers the four built-in display item types.
 */
#include "qvVtab.h"

Qv_Uid Jux_CellUid, Jux_ColumnUid, Jux_DisabledUid, Jux_NormalUid, Jux_RowUid;

/* Publishes JuxVtab, JuxintVtab and JuximgxpmVtab, interns "normal",
 * "disabled", "cell", "row" and "column", and registers the item types
 * text, image, imagetext and window (lookups meet the last one first). */
void Jux_Init(void) {
#define QV_PUBLISH_ALL(T, n)
#define QV_PUBLISH_JUX(T, n) LangPublishTable(#T, T##Get(), (n) * (int)sizeof(void *));
#define QV_PUBLISH_JUXIMG(T, n) QV_PUBLISH_JUX(T, n)
#define QV_PUBLISH(T, n, pos, who) QV_PUBLISH_##who(T, n)
    QV_VTABS(QV_PUBLISH)
#undef QV_PUBLISH
#undef QV_PUBLISH_ALL
#undef QV_PUBLISH_JUX
#undef QV_PUBLISH_JUXIMG
    Jux_NormalUid = Qv_InternString("normal");
    Jux_DisabledUid = Qv_InternString("disabled");
    Jux_CellUid = Qv_InternString("cell");
    Jux_RowUid = Qv_InternString("row");
    Jux_ColumnUid = Qv_InternString("column");
    Jux_RegisterItemType(&Jux_TextItemType);
    Jux_RegisterItemType(&Jux_ImageItemType);
    Jux_RegisterItemType(&Jux_ImageTextItemType);
    Jux_RegisterItemType(&Jux_WindowItemType);
}
