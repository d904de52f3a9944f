#pragma once
#include "engine/scene/MenuItem.h"

namespace engine {

// A button with a normal picture and a selected picture shown while it is pressed
// (and an optional disabled picture). The pictures become the item's children;
// the item's content size is the normal picture's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

private:
    void updateImagesVisibility();
    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

}  // namespace engine
