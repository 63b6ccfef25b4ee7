/*
** pmPointerTable.cpp: the pointer resources of the core module as data:
** 4096 is the application icon, 4097 onwards the X cursor-font shapes in
** cursor-font order (glyph 2*(id-4097) of that font), each with its hot
** spot in a 32x32 pointer (origin bottom-left).
*/
#include "pmPointer.h"

#include <cstring>

namespace qvpm {

namespace {

// Holds the fixed table of pointer resources and finds entries in it by id or by name. Both
// searches walk the table from the start and share no other state, so they can be called in any
// order. Ids run without gaps from 4096 to 4173, and hot spots count y upwards: left_ptr at 2, 30
// points with its top left corner, bottom_side at 16, 2 with its lower edge.
const PointerResource kResources[] = {
    {4096, "qv", 16, 16},
    {4097, "X_cursor", 16, 16},       {4098, "arrow", 25, 30},
    {4099, "based_arrow_down", 16, 4}, {4100, "based_arrow_up", 16, 28},
    {4101, "boat", 2, 28},            {4102, "bogosity", 16, 16},
    {4103, "bottom_left_corner", 2, 2}, {4104, "bottom_right_corner", 30, 2},
    {4105, "bottom_side", 16, 2},     {4106, "bottom_tee", 16, 2},
    {4107, "box_spiral", 16, 16},     {4108, "center_ptr", 16, 30},
    {4109, "circle", 16, 16},         {4110, "clock", 16, 16},
    {4111, "coffee_mug", 16, 16},     {4112, "cross", 16, 16},
    {4113, "cross_reverse", 16, 16},  {4114, "crosshair", 16, 16},
    {4115, "diamond_cross", 16, 16},  {4116, "dot", 16, 16},
    {4117, "dotbox", 16, 16},         {4118, "double_arrow", 16, 16},
    {4119, "draft_large", 30, 30},    {4120, "draft_small", 30, 30},
    {4121, "draped_box", 16, 16},     {4122, "exchange", 16, 16},
    {4123, "fleur", 16, 16},          {4124, "gobbler", 16, 16},
    {4125, "gumby", 2, 30},           {4126, "hand1", 24, 30},
    {4127, "hand2", 2, 30},           {4128, "heart", 16, 16},
    {4129, "icon", 16, 16},           {4130, "iron_cross", 16, 16},
    {4131, "left_ptr", 2, 30},        {4132, "left_side", 2, 16},
    {4133, "left_tee", 2, 16},        {4134, "leftbutton", 16, 16},
    {4135, "ll_angle", 2, 2},         {4136, "lr_angle", 30, 2},
    {4137, "man", 16, 30},            {4138, "middlebutton", 16, 16},
    {4139, "mouse", 4, 30},           {4140, "pencil", 2, 2},
    {4141, "pirate", 16, 16},         {4142, "plus", 16, 16},
    {4143, "question_arrow", 16, 30}, {4144, "right_ptr", 30, 30},
    {4145, "right_side", 30, 16},     {4146, "right_tee", 30, 16},
    {4147, "rightbutton", 16, 16},    {4148, "rtl_logo", 16, 16},
    {4149, "sailboat", 16, 30},       {4150, "sb_down_arrow", 16, 2},
    {4151, "sb_h_double_arrow", 16, 16}, {4152, "sb_left_arrow", 2, 16},
    {4153, "sb_right_arrow", 30, 16}, {4154, "sb_up_arrow", 16, 30},
    {4155, "sb_v_double_arrow", 16, 16}, {4156, "shuttle", 20, 30},
    {4157, "sizing", 16, 16},         {4158, "spider", 16, 16},
    {4159, "spraycan", 20, 30},       {4160, "star", 16, 16},
    {4161, "target", 16, 16},         {4162, "tcross", 16, 16},
    {4163, "top_left_arrow", 2, 30},  {4164, "top_left_corner", 2, 30},
    {4165, "top_right_corner", 30, 30}, {4166, "top_side", 16, 30},
    {4167, "top_tee", 16, 30},        {4168, "trek", 16, 30},
    {4169, "ul_angle", 2, 30},        {4170, "umbrella", 16, 30},
    {4171, "ur_angle", 30, 30},       {4172, "watch", 16, 16},
    {4173, "xterm", 16, 16},
};

} // namespace

// Returns a pointer into the constant table, which the caller must not free, or null for an
// unknown id. WinLoadPointer relies on the null to refuse ids that have no resource.
const PointerResource *pointerResource(ULONG id) {
    for (const PointerResource &r : kResources)
        if (r.id == id) return &r;
    return nullptr;
}

// Worked out from the array itself, so it follows when rows are added; the present rows give 78.
size_t pointerResourceCount() { return sizeof kResources / sizeof kResources[0]; }

} // namespace qvpm

// The reverse lookup, from name to id. Zero means a null or unknown name and cannot be mistaken
// for a resource, as the lowest id is 4096.
ULONG QvpmQueryPointerResource(PCSZ name) {
    if (!name) return 0;
    // The comparison is exact and case-sensitive: "watch" gives 4172, "Watch" gives 0.
    for (const qvpm::PointerResource &r : qvpm::kResources)
        if (std::strcmp(r.name, name) == 0) return r.id;
    return 0;
}
