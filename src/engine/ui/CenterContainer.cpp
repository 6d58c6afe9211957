#include "engine/ui/CenterContainer.h"

#include <cmath>
#include <glm/glm.hpp>

void CenterContainer::_sort_children(glm::vec2 size) {
    for_each_visible_child([&](Control& child) {
        const glm::vec2 minimum = child.get_combined_minimum_size();
        // Whole pixels, so text and borders stay sharp.
        const glm::vec2 at = glm::floor((size - minimum) * 0.5f);
        place_child(child, {at, minimum}, SIZE_FILL, SIZE_FILL);
    });
}
