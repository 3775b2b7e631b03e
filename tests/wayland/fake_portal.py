'''A stand-in for the desktop portal, as a python-dbusmock template: global shortcuts and remote
desktop, answering each request as the test sets, and keeping a log of what it was asked.

Parameters: "shortcuts" (offer global shortcuts, default true), "remote_desktop" (the remote
desktop's version, 0 for none; default 2).
'''

import dbus
from dbusmock import MOCK_IFACE
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False

SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'
REMOTE = 'org.freedesktop.portal.RemoteDesktop'
REQUEST = 'org.freedesktop.portal.Request'
SESSION = 'org.freedesktop.portal.Session'


def load(mock, parameters):
    mock.log_lines = []
    # Per method: the response code and the results to answer with; success with the usual results
    # when not set.
    mock.answers = {}
    mock.trigger = 'Ctrl+Alt+Space'
    mock.bind_lists_shortcut = True
    mock.shortcuts_session = ''
    mock.remote_session = ''
    mock.next_token = 1
    if parameters.get('shortcuts', True):
        mock.AddProperties(SHORTCUTS, {'version': dbus.UInt32(1)})
    version = parameters.get('remote_desktop', 2)
    if version:
        mock.methods.setdefault(REMOTE, {})['CreateSession'] = ('a{sv}', 'o', '', remote_create_session)
        mock.AddProperties(REMOTE, {'version': dbus.UInt32(version),
                                    'AvailableDeviceTypes': dbus.UInt32(7)})


def note(mock, line):
    mock.log_lines.append(line)


def send_signal(mock, path, interface, name, signature, args):
    message = dbus.lowlevel.SignalMessage(path, interface, name)
    message.append(signature=signature, *args)
    mock.connection.send_message(message)


def request_path(sender, options):
    return '%s/request/%s/%s' % (MAIN_OBJ, sender[1:].replace('.', '_'), options['handle_token'])


def answer(mock, method, sender, options, results):
    '''Returns the Request's path at once and sends its Response once the call has been answered.'''
    path = request_path(sender, options)
    response, extra = mock.answers.get(method, (0, None))
    if response == 99:
        raise dbus.exceptions.DBusException('the portal failed', name='org.freedesktop.portal.Error.Failed')
    if extra is not None:
        results = extra
    if response != 0:
        results = {}

    def respond():
        send_signal(mock, path, REQUEST, 'Response', 'ua{sv}', [dbus.UInt32(response), dbus.Dictionary(results, signature='sv')])
        return False
    GLib.idle_add(respond)
    return dbus.ObjectPath(path)


def new_session(mock, options):
    token = options.get('session_handle_token', 'session%d' % mock.next_token)
    mock.next_token += 1
    path = MAIN_OBJ + '/session/caller/' + token
    if path not in dbusmock_objects(mock):
        mock.AddObject(path, SESSION, {}, [('Close', '', '', 'self.parent_mock.log_lines.append("Session.Close " + self.__dbus_object_path__)')])
        dbusmock_objects(mock)[path].parent_mock = mock
    return path


def dbusmock_objects(mock):
    import dbusmock.mockobject
    return dbusmock.mockobject.objects


@dbus.service.method(SHORTCUTS, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def CreateSession(self, options, sender):
    session = new_session(self, options)
    self.shortcuts_session = session
    note(self, 'GlobalShortcuts.CreateSession %s' % options.get('session_handle_token', ''))
    return answer(self, 'GlobalShortcuts.CreateSession', sender, options, {'session_handle': session})


@dbus.service.method(SHORTCUTS, in_signature='oa(sa{sv})sa{sv}', out_signature='o', sender_keyword='sender')
def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
    bound = []
    for shortcut_id, properties in shortcuts:
        note(self, 'BindShortcuts %s %s "%s" %s' % (shortcut_id, properties.get('preferred_trigger', '-'),
                                                   properties.get('description', ''),
                                                   'same-session' if session == self.shortcuts_session else 'other-session'))
        if self.bind_lists_shortcut:
            granted = {'description': properties.get('description', '')}
            if self.trigger:
                granted['trigger_description'] = self.trigger
            bound.append((shortcut_id, dbus.Dictionary(granted, signature='sv')))
    results = {'shortcuts': dbus.Array(bound, signature='(sa{sv})')}
    return answer(self, 'BindShortcuts', sender, options, results)


# CreateSession again, on the other interface: entered by hand in load(), as a module has one
# function of a name.
@dbus.service.method(REMOTE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def remote_create_session(self, options, sender):
    session = new_session(self, options)
    self.remote_session = session
    note(self, 'RemoteDesktop.CreateSession')
    return answer(self, 'RemoteDesktop.CreateSession', sender, options, {'session_handle': session})


@dbus.service.method(REMOTE, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
def SelectDevices(self, session, options, sender):
    note(self, 'SelectDevices types=%s persist=%s restore=%s' % (
        int(options.get('types', 0)), int(options.get('persist_mode', 0)), options.get('restore_token', '-')))
    return answer(self, 'SelectDevices', sender, options, {})


@dbus.service.method(REMOTE, in_signature='osa{sv}', out_signature='o', sender_keyword='sender')
def Start(self, session, parent_window, options, sender):
    note(self, 'Start')
    token = 'token%d' % self.next_token
    self.next_token += 1
    return answer(self, 'Start', sender, options, {'devices': dbus.UInt32(1), 'restore_token': token})


@dbus.service.method(REMOTE, in_signature='oa{sv}iu', out_signature='')
def NotifyKeyboardKeycode(self, session, options, keycode, state):
    note(self, 'key %d %s%s' % (keycode, 'down' if state else 'up',
                                '' if session == self.remote_session else ' (other session)'))
    if self.answers.get('NotifyKeyboardKeycode', (0, None))[0] == 99:
        raise dbus.exceptions.DBusException('no such device', name='org.freedesktop.portal.Error.Failed')


@dbus.service.method(MOCK_IFACE, in_signature='sua{sv}', out_signature='')
def SetAnswer(self, method, response, results):
    '''The next calls of `method` answer `response`, with `results` where not empty; 99 makes the call
    itself fail.'''
    self.answers[method] = (int(response), dict(results) if results else None)


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetGrantedTrigger(self, trigger, listed):
    '''BindShortcuts grants `trigger` (none when empty); with `listed` false it lists no shortcut.'''
    self.trigger = trigger
    self.bind_lists_shortcut = bool(listed)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def EmitActivated(self, shortcut_id, activation_token):
    options = {'activation_token': activation_token} if activation_token else {}
    send_signal(self, MAIN_OBJ, SHORTCUTS, 'Activated', 'osta{sv}',
                [dbus.ObjectPath(self.shortcuts_session), shortcut_id, dbus.UInt64(1234),
                 dbus.Dictionary(options, signature='sv')])


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def EmitShortcutsChanged(self, shortcut_id, trigger):
    changed = [(shortcut_id, dbus.Dictionary({'trigger_description': trigger}, signature='sv'))]
    send_signal(self, MAIN_OBJ, SHORTCUTS, 'ShortcutsChanged', 'oa(sa{sv})',
                [dbus.ObjectPath(self.shortcuts_session), dbus.Array(changed, signature='(sa{sv})')])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='')
def CloseRemoteSession(self):
    send_signal(self, self.remote_session, SESSION, 'Closed', 'a{sv}', [dbus.Dictionary({}, signature='sv')])


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def TakeLog(self):
    lines, self.log_lines = self.log_lines, []
    return dbus.Array(lines, signature='s')
