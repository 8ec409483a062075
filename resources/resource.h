// Resource ids shared by the resource script and the C++ code. Plain #defines so that the
// resource compiler's preprocessor reads them too.
#ifndef KALVERO_RESOURCES_RESOURCE_H
#define KALVERO_RESOURCES_RESOURCE_H

// Application icon, also shown in the notification area. The lowest icon id, so Explorer picks it
// as the executable's icon.
#define IDI_APP 1

// 20 x 20 folder picture of the folder buttons.
#define IDB_FOLDER 101

// 32 x 16 strip of two 16 x 16 pictures for the "Minimizar" button: normal, then disabled.
#define IDB_MINIMIZAR 102

#endif  // KALVERO_RESOURCES_RESOURCE_H
