qv_add_fuzz(profile_template LIBS qv_app)
