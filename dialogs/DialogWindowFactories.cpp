/*
 * Fills the registry's slots for the room dialogs, so that a later request through a slot builds
 * or finds its window. The two password openings and the clothes window get lambdas of their own;
 * the other slots go through the registry's reactivating or replacing helper, which takes the slot
 * and a Showing value. Nothing is opened here.
 */
#include "dialogs/DialogWindowFactories.h"

#include "dialogs/addblackWidget.h"
#include "dialogs/changeClothesWidget.h"
#include "dialogs/changeimgWidget.h"
#include "dialogs/creategroupWidget.h"
#include "dialogs/createzoneWidget.h"
#include "dialogs/createzoneresWidget.h"
#include "dialogs/groupinfoWidget.h"
#include "dialogs/groupinfosetWidget.h"
#include "dialogs/inputpassWidget.h"
#include "dialogs/kickuserWidget.h"
#include "dialogs/trymicoWidget.h"
#include "dialogs/userinfoWidget.h"
#include "dialogs/zoneinfoWidget.h"
#include "dialogs/zoneinfosetWidget.h"
#include "framework/wndManager.h"

// The lambdas hold the registry by reference and are stored in its own slots, so the registry must
// stay at the same address while they can be called.
void registerDialogWindowFactories(wndManager &registry)
{
    using Showing = wndManager::Showing;
    // clang-format off
    registry.createInputpassWnd.setFactory([&registry](uint32_t zone, uint64_t group) { return inputpassWidget::open(registry, zone, group); });
    registry.showTeamPwdWnd.setFactory([&registry](const QString &team, int id, IOstraApp *app) { return inputpassWidget::openForTeam(registry, team, id, app); });
    // A reactivating slot also needs the dialog's own isOpenedFor test; a replacing one takes
    // none.
    registry.setReactivatingFactory(registry.showZoneinfoWnd, Showing::Shown, &zoneinfoWidget::isOpenedFor);
    registry.setReactivatingFactory(registry.showZoneinfosetWnd, Showing::Shown, &zoneinfosetWidget::isOpenedFor);
    registry.setReactivatingFactory(registry.showGroupinfoWnd, Showing::Shown, &groupinfoWidget::isOpenedFor);
    registry.setReactivatingFactory(registry.showGroupinfosetWnd, Showing::Shown, &groupinfosetWidget::isOpenedFor);
    registry.setReplacingFactory(registry.showCreategroupWnd, Showing::Modal);
    registry.setReplacingFactory(registry.showCreatezoneWnd, Showing::Modal);
    registry.setReplacingFactory(registry.showCreatezoneresWnd, Showing::Modal);
    registry.setReplacingFactory(registry.showKickuserWnd, Showing::Modal);
    registry.setReplacingFactory(registry.showAddblackWnd, Showing::Modal);
    // The only slot here registered as Hidden.
    registry.setReplacingFactory(registry.createUserinfoWnd, Showing::Hidden);
    registry.setReplacingFactory(registry.showTrymicoWnd, Showing::Shown);
    registry.setReactivatingFactory(registry.showChangeimgWnd, Showing::Shown, &changeimgWidget::isOpenedFor);
    // The window is created without a parent, so giveOwner has to run before the pointer is handed
    // out.
    registry.createClothesWnd.setFactory([&registry] {
        auto *window = new changeClothesWidget;
        registry.giveOwner(window);
        return window;
    });
    // clang-format on
}
