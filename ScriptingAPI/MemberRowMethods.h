// Included (no include guard) inside a class's static CvRowMethods(cvb) with VEXRA_ROWS_LIST naming
// the class's member list: registers each row's member in the class's managed metadata, then goes
// back to declaring (EngineClasses.h declares its rows under VEXRA_ROW_DECLARE).
#undef VEXRA_ROW
#define VEXRA_ROW VEXRA_ROW_METHOD
#include VEXRA_ROWS_LIST
#undef VEXRA_ROW
#define VEXRA_ROW VEXRA_ROW_DECLARE
#undef VEXRA_ROWS_LIST
