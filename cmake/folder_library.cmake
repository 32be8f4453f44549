# corvane_folder_library(<folder> PUBLIC ... PRIVATE ... TEST_LIBS ...): the
# folder's library from every .cpp directly in it and in its internal/ folder
# (what only the library itself includes), and one test binary from
# tests/*_test.cpp. PUBLIC lists what the folder's headers need, PRIVATE what
# only its sources need; LIBS is the older name of PUBLIC.
function(corvane_folder_library folder)
  cmake_parse_arguments(F "" "" "PUBLIC;PRIVATE;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.cpp)
  add_library(corvane_${folder} ${srcs})
  target_link_libraries(corvane_${folder} PUBLIC ${F_PUBLIC} ${F_LIBS} PRIVATE ${F_PRIVATE})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(tests)
    corvane_test(corvane_${folder}_tests SOURCES ${tests} LIBS corvane_${folder} ${F_TEST_LIBS})
  endif()
endfunction()
