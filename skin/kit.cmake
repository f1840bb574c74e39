# Skin drawing kit library kv5r_skin.
