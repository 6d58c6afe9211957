# The model-inspection tests run the real tool binary.
add_dependencies(zarvel_tests inspect_models)
