# The shaping check compares tools/shape_text with HarfBuzz's own hb-shape.
find_program(ZARVEL_HB_SHAPE hb-shape REQUIRED)
target_compile_definitions(zarvel_tests PRIVATE ZARVEL_HB_SHAPE="${ZARVEL_HB_SHAPE}")
add_dependencies(zarvel_tests shape_text)
