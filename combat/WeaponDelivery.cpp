#include "combat/WeaponDelivery.h"

// Delivery is not built yet: nothing is launched or dropped.
Group* LaunchMissile(Group*, Unit*, Unit*, MntRec*, uint16_t, uint16_t) { return nullptr; }
Group* AirToShip(Group*, Unit*, Unit*, MntRec*, uint16_t, uint16_t) { return nullptr; }
Group* FireASWWeapon(Group*, Unit*, Unit*, MntRec*, uint16_t, uint16_t) { return nullptr; }
