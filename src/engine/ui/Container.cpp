/*
 * Takes the maximum per axis, so width and height may come from different children.
 */
#include "engine/ui/Container.h"

#include <glm/glm.hpp>

glm::vec2 Container::largest_child_minimum() const {
    glm::vec2 largest(0.0f);
    for_each_visible_child(
        [&](Control& child) { largest = glm::max(largest, child.get_combined_minimum_size()); });
    return largest;
}
