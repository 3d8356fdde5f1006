qv_add_fuzz(sample_list LIBS qv_app)
