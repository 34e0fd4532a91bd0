// SPDX-License-Identifier: GPL-3.0-or-later
// The login page's word on the last try.
'use strict';
document.addEventListener('DOMContentLoaded', () => {
  const note = document.getElementById('login-note');
  const q = new URLSearchParams(location.search);
  if (q.has('failed')) note.textContent = 'Wrong password.';
  else if (q.has('wait')) note.textContent = 'Too many failed logins: wait a while before the next try.';
  else return;
  note.hidden = false;
});
