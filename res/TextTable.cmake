# The program's own texts without wxWidgets, read by the display-free core too.
add_library(talvern_texts STATIC ${CMAKE_CURRENT_LIST_DIR}/TextTable.cpp)
