#!/usr/bin/python3
# Stand-ins for the desktop's notification service and file manager on a given session bus: it
# owns org.freedesktop.Notifications and org.freedesktop.FileManager1 and prints every call as
# one JSON line: {"app", "summary", "body"} for a notification, {"show": [uris]} for files
# shown. Prints "ready" once both names are owned.
# Usage: desktop-services.py <bus address>
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.next_id = 1

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        print(json.dumps({"app": str(app), "summary": str(summary), "body": str(body)}), flush=True)
        self.next_id += 1
        return self.next_id - 1

    @dbus.service.method("org.freedesktop.Notifications", in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method("org.freedesktop.Notifications", in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("vell-test", "vell", "1", "1.2")


class FileManager(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/FileManager1")

    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        print(json.dumps({"show": [str(uri) for uri in uris]}), flush=True)


DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
names = [dbus.service.BusName(name, bus) for name in ("org.freedesktop.Notifications", "org.freedesktop.FileManager1")]
services = [Notifications(bus), FileManager(bus)]
print("ready", flush=True)
GLib.MainLoop().run()
