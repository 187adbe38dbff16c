/*
 * Defines the link's reply event and one auto-reset event per device-talking window kind, each
 * with static storage so it lives for the whole program. AllReplyEvents gathers their addresses
 * into one fixed table that callers can walk without naming each event.
 */
#include "link/ReplyEvents.h"

platform::AutoResetEvent g_replyEvent;
platform::AutoResetEvent g_upgradeEvent;
platform::AutoResetEvent g_deviceListEvent;
platform::AutoResetEvent g_gatewaySettingEvent;
platform::AutoResetEvent g_gatewayViewEvent;
platform::AutoResetEvent g_wifiMacEvent;
platform::AutoResetEvent g_modbusCodeEvent;
platform::AutoResetEvent g_scanMasterEvent;
platform::AutoResetEvent g_addMasterEvent;
platform::AutoResetEvent g_scanSlaveEvent;
platform::AutoResetEvent g_addSlaveEvent;
platform::AutoResetEvent g_outputResourceEvent;
platform::AutoResetEvent g_inputResourceEvent;
platform::AutoResetEvent g_linkViewEvent;
platform::AutoResetEvent g_groupPageEvent;
platform::AutoResetEvent g_groupPaneEvent;
platform::AutoResetEvent g_daliKeyEvent;
platform::AutoResetEvent g_outputControlEvent;
platform::AutoResetEvent g_daliPirEvent;
platform::AutoResetEvent g_daliSensorEvent;
platform::AutoResetEvent g_sequenceViewEvent;
platform::AutoResetEvent g_timeDownloadEvent;

platform::AutoResetEvent* const* AllReplyEvents()
{
    // Built once on first call and held in static storage, so every call returns the same pointer;
    // the order must match the header's declaration order, and the element count is fixed by
    // REPLY_EVENT_COUNT.
    static platform::AutoResetEvent* const all[REPLY_EVENT_COUNT] = {
        &g_replyEvent, &g_upgradeEvent, &g_deviceListEvent, &g_gatewaySettingEvent,
        &g_gatewayViewEvent, &g_wifiMacEvent, &g_modbusCodeEvent, &g_scanMasterEvent,
        &g_addMasterEvent, &g_scanSlaveEvent, &g_addSlaveEvent, &g_outputResourceEvent,
        &g_inputResourceEvent, &g_linkViewEvent, &g_groupPageEvent, &g_groupPaneEvent,
        &g_daliKeyEvent, &g_outputControlEvent, &g_daliPirEvent, &g_daliSensorEvent,
        &g_sequenceViewEvent, &g_timeDownloadEvent};
    return all;
}
