#pragma once
#include <vector>

#include "engine/scene/MenuItem.h"

namespace engine {

// Shows one of several items (states). Activating it moves to the next state first,
// then calls its callback, which reads getSelectedIndex().
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;
    bool initWithCallback(Callback callback, const std::vector<MenuItem*>& items);

    unsigned getSelectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(unsigned index);
    MenuItem* getSelectedItem() const;
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

private:
    std::vector<MenuItem*> _subItems;
    unsigned _selectedIndex = 0;
};

}  // namespace engine
